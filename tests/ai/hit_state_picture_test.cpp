// Renders the template agent knocked out, lying still and half way up, and checks each
// picture by the shape of its coloured body. With SANDBOX_WRITE_SCREENSHOTS=1 the pictures are
// also saved as docs/screenshots/knock_out_<moment>.png (under SANDBOX_SCREENSHOT_DIR when set).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "agent_picture.h"
#include "ai/core/hit_state_behaviour.h"
#include "ai/register/register_ai_components.h"
#include "ai_fixture.h"
#include "content/register_content.h"
#include "platform/audio/audio.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"

namespace ai_test {
namespace {

using engine::Color;
using TarvixAISpace::HitStateBehaviour;
using RagdollState = HitStateBehaviour::RagdollState;

constexpr int kHitWidth = 400;
constexpr int kHitHeight = 300;
const Color kHitBody{0.2f, 0.75f, 0.3f, 1.0f};

// The box around every saturated (body) pixel, in pixels.
struct Extent {
    int width = 0;
    int height = 0;
};

Extent BodyExtent(const engine::Texture& picture) {
    // The bounds start inverted, so the first body pixel sets all four edges. Without such a pixel
    // right stays at -1, which the return turns into an empty Extent.
    int left = picture.width(), right = -1, bottom = picture.height(), top = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            Color c = picture.GetPixel(x, y);
            // The gap between the strongest and the weakest channel tells colour from grey. The
            // body colour spans 0.55, the ground 0 and the background 0.02, so a limit of 0.2
            // keeps the body alone.
            if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.2f) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
        }
    }
    // Both edges are inclusive, hence the + 1: columns 10 to 12 make a width of 3.
    return right < 0 ? Extent{} : Extent{right - left + 1, top - bottom + 1};
}

class KnockOutPictureTest : public AiTest {
  protected:
    void SetUp() override {
        renderer = AddPictureRenderer(scene, kHitWidth, kHitHeight);
        // A failed assertion returns from SetUp at once, so nothing below runs without a renderer
        // and the test body is skipped.
        ASSERT_NE(renderer, nullptr);
        engine::RegisterPhysicsComponents();
        engine::RegisterNavigationComponents();
        engine::RegisterAnimationComponents();
        engine::RegisterAudioComponents();
        RegisterAiComponents();
        content::RegisterAnimationAssets();
        engine::SceneFile::SetDataRoot(AI_TEST_DATA_DIR);
        AddGroundAndLight();
    }

    void AddGroundAndLight() {
        GameObject& ground = scene.CreateObject("Ground");
        ground.AddComponent<engine::MeshFilter>().sharedMesh = engine::Mesh::Plane(40, 40);
        ground.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
            engine::Material::Create({0.55f, 0.55f, 0.55f, 1.0f}));
        GameObject& sun = scene.CreateObject("Sun");
        sun.transform().SetRotation(Quaternion::Euler(45, -60, 0));
        sun.AddComponent<engine::Light>().intensity = 0.9f;
        // The camera gets no position here, because Shoot places and aims it anew for each
        // picture.
        GameObject& eye = scene.CreateObject("Camera");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<engine::Camera>();
        camera->backgroundColor = {0.12f, 0.12f, 0.14f, 1.0f};
        camera->SetFieldOfView(40);
    }

    // Also points `hit` at the new agent's behaviour, so a test has to call this before it touches
    // `hit`. Dressing the skeleton in the body colour is what makes the agent visible to
    // BodyExtent.
    TarvixAI& Agent(const Vector3& position) {
        auto agentTemplate = engine::Template::FromFile("templates/agent.json");
        GameObject* object = agentTemplate->Instantiate(scene, position, Quaternion::identity());
        TarvixAI& agent = *object->GetComponent<TarvixAI>();
        hit = &agent.hitStateBehaviour.As<HitStateBehaviour>().Require();
        hit->knockOutDuration = 1.0f;
        hit->ragdollToStandSpeed = 0.3f;
        DressSkeleton(scene, *agent.hipBone, kHitBody);
        return agent;
    }

    // Frames the agent from its side and, for a named moment, saves the picture when asked to.
    std::shared_ptr<engine::Texture> Shoot(const TarvixAI& agent, const std::string& moment) {
        const Vector3 at = agent.hipBone->position();
        // The camera follows the hip in x and z but keeps its own height and aim height, so the
        // size of the body stays comparable between pictures wherever it slides. Seen from +x, a
        // body that falls along z lies across the picture's width.
        camera->transform().SetPosition({at.x + 4.5f, 1.6f, at.z});
        camera->transform().SetRotation(
            Quaternion::LookRotation(Vector3(at.x, 0.6f, at.z) - camera->transform().position()));
        renderer->Render(scene);
        auto picture = renderer->ReadPixels();
        if (!moment.empty()) {
            SaveScreenshotWhenAsked(*renderer, "knock_out_" + moment);
        }
        return picture;
    }

    engine::RenderSystem* renderer = nullptr;
    engine::Camera* camera = nullptr;
    HitStateBehaviour* hit = nullptr;
};

TEST_F(KnockOutPictureTest, FallsLiesFlatAndRisesAgain) {
    TarvixAI& agent = Agent({-5, 0, -5});
    // The agent faces +z, so this force throws it onto its back, across the view of the camera.
    hit->knockOutForce = {0, 0, -40};
    Run(30);
    const Extent standing = BodyExtent(*Shoot(agent, ""));
    agent.KnockOut(nullptr, false);
    Run(12);
    const Extent falling = BodyExtent(*Shoot(agent, "falling"));
    // Both loops count on the same variable: the ragdoll has about 8 seconds to come to rest, and
    // standing up must begin within about 10 seconds in all. The limits keep a body that never
    // settles from hanging the test.
    int frames = 0;
    while (hit->ragdollState == RagdollState::Ragdoll && frames++ < 60 * 8) {
        Run(1);
    }
    const Extent lying = BodyExtent(*Shoot(agent, "lying"));
    while (hit->ragdollState != RagdollState::StandingUp && frames++ < 60 * 10) {
        Run(1);
    }
    // A third of a second into standing up, the body has left the lying pose that it is compared
    // with.
    Run(20);
    const Extent rising = BodyExtent(*Shoot(agent, "standing_up"));

    // Without a visible standing body the comparisons below would have nothing to measure against,
    // so the test stops here.
    ASSERT_GT(standing.height, 0);
    EXPECT_GT(standing.height, 2 * standing.width) << "upright before the blow";
    EXPECT_GT(falling.width, 0) << "the falling body shows";
    EXPECT_LT(falling.height, standing.height) << "the blow has it going down";
    // The mirror image of the upright check: a body 120 pixels wide must be less than 60 high.
    EXPECT_GT(lying.width, 2 * lying.height) << "lying still, long and low";
    EXPECT_GT(rising.height, lying.height) << "getting up, taller than when lying";
}

}  // namespace
}  // namespace ai_test
