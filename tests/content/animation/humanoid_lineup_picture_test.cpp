// Draws one figure of every outfit side by side, in the shared body mesh, and checks by
// colour that each is dressed where it should be: skin at the face, its shirt on the chest,
// its trousers on the legs. With SANDBOX_WRITE_SCREENSHOTS=1 the picture is also saved as
// docs/screenshots/humanoid_lineup.png (under SANDBOX_SCREENSHOT_DIR when set).
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "content/humanoid_animation.h"
#include "content/humanoid_outfits.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "tests/platform/animation/animation_fixture.h"
#include "tests/platform/render/picture_probe.h"
#include "tests/platform/render/render_fixture.h"

namespace engine::testing {
namespace {

using content::Outfit;
using Humanoid::BodyRegion;

constexpr int kLineupWidth = 960;
constexpr int kLineupHeight = 400;
constexpr float kSpacing = 0.9f;  // metres between neighbours

// Angle in radians between two colours as RGB directions, so that light and shade, which
// scale a colour, barely move it.
float HueAngle(const Color& a, const Color& b) {
    const float dot = a.r * b.r + a.g * b.g + a.b * b.b;
    const float lengths =
        std::sqrt((a.r * a.r + a.g * a.g + a.b * a.b) * (b.r * b.r + b.g * b.g + b.b * b.b));
    return lengths < 1e-6f ? 3.14159f : std::acos(std::min(1.0f, dot / lengths));
}

class HumanoidLineupPicture : public AnimationTest {
  protected:
    void SetUp() override {
        std::string error;
        OffscreenContext* context = SharedContext(error);
        ASSERT_NE(context, nullptr) << "no OpenGL context: " << error;
        context->MakeCurrent();
        QualitySettings::SetQualityLevel(2);
        renderer = &scene.AddSystem<RenderSystem>(kLineupWidth, kLineupHeight);
        ASSERT_TRUE(renderer->usable());
        scene.SetRendering(true);
        AddStage();
        for (int i = 0; i < static_cast<int>(Outfit::kCount); ++i) {
            const auto outfit = static_cast<Outfit>(i);
            Animator& figure =
                content::HumanoidAnimation::BuildAnimated(scene, "Figure " + std::to_string(i));
            // From the left of the picture (+x, as the camera looks down -z) in Outfit order.
            const float middle = 0.5f * static_cast<float>(static_cast<int>(Outfit::kCount) - 1);
            const float x = (middle - static_cast<float>(i)) * kSpacing;
            figure.transform().SetPosition({x, 0, 0});
            ASSERT_TRUE(content::DressFigure(figure.gameObject(), outfit));
            figure.Play("Idle");
            figures.push_back(&figure);
        }
        scene.Run(20);
    }

    void AddStage() {
        GameObject& ground = scene.CreateObject("Ground");
        ground.AddComponent<MeshFilter>().sharedMesh = Mesh::Plane(20, 10);
        ground.AddComponent<MeshRenderer>().SetSharedMaterial(
            Material::Create({0.5f, 0.5f, 0.5f, 1.0f}));
        GameObject& sun = scene.CreateObject("Sun");
        sun.transform().SetRotation(Quaternion::Euler(40, 165, 0));
        sun.AddComponent<Light>().intensity = 1.0f;
        GameObject& eye = scene.CreateObject("Camera");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<Camera>();
        camera->backgroundColor = {0.55f, 0.65f, 0.8f, 1.0f};
        camera->SetFieldOfView(30);
        const Vector3 from(0, 1.2f, 6.2f);
        eye.transform().SetPosition(from);
        eye.transform().SetRotation(Quaternion::LookRotation(Vector3(0, 0.88f, 0) - from));
    }

    std::shared_ptr<Texture> Shoot() {
        for (Animator* figure : figures) {
            figure->SetEnabled(false);
        }
        scene.Step(kFrame);
        auto picture = renderer->ReadPixels();
        SaveScreenshotIfAsked(*renderer,
                              std::filesystem::path(SANDBOX_SOURCE_DIR) / "docs" / "screenshots",
                              "humanoid_lineup");
        return picture;
    }

    // The mean colour of the 5 x 5 pixels where `world` is drawn.
    Color ColourAt(const Texture& picture, const Vector3& world) const {
        return MeanColourAt(picture, *camera, world, 2);
    }
    Vector3 BonePoint(const Animator& figure, Humanoid::Bone bone, const Vector3& offset) const {
        return figure.transform().Find(Humanoid::BonePath(bone))->position() + offset;
    }

    RenderSystem* renderer = nullptr;
    Camera* camera = nullptr;
    std::vector<Animator*> figures;
};

// Where each region is looked for: a point just in front of the body's surface.
struct RegionProbe {
    const char* where;
    BodyRegion region;
    Humanoid::Bone bone;
    Vector3 offset;
};

TEST_F(HumanoidLineupPicture, EveryOutfitShowsSkinShirtAndTrousersWhereTheyBelong) {
    const std::vector<RegionProbe> probes = {
        {"the mouth", BodyRegion::Skin, Humanoid::Head, {0, 0.06f, 0.1f}},
        {"the chest", BodyRegion::Shirt, Humanoid::Chest, {0, 0.06f, 0.13f}},
        {"the thigh", BodyRegion::Trousers, Humanoid::LeftThigh, {0, -0.2f, 0.09f}},
    };
    auto picture = Shoot();
    for (size_t i = 0; i < figures.size(); ++i) {
        const auto outfit = static_cast<Outfit>(i);
        for (const RegionProbe& probe : probes) {
            const Color seen = ColourAt(*picture, BonePoint(*figures[i], probe.bone, probe.offset));
            const Color wanted = content::OutfitColour(outfit, probe.region);
            SCOPED_TRACE("figure " + std::to_string(i) + " at " + probe.where);
            EXPECT_LT(HueAngle(seen, wanted), 0.12f)
                << "seen " << seen.r << " " << seen.g << " " << seen.b;
            EXPECT_GT(std::max({seen.r, seen.g, seen.b}), 0.05f) << "lit, not in the dark";
        }
    }
}

TEST_F(HumanoidLineupPicture, NeighboursInTheLineTellApartByTheirShirts) {
    auto picture = Shoot();
    std::vector<Color> shirts;
    for (Animator* figure : figures) {
        shirts.push_back(
            ColourAt(*picture, BonePoint(*figure, Humanoid::Chest, {0, 0.06f, 0.13f})));
    }
    for (size_t i = 0; i < shirts.size(); ++i) {
        for (size_t j = i + 1; j < shirts.size(); ++j) {
            const float hue = HueAngle(shirts[i], shirts[j]);
            const float brightness = std::fabs(std::max({shirts[i].r, shirts[i].g, shirts[i].b}) -
                                               std::max({shirts[j].r, shirts[j].g, shirts[j].b}));
            EXPECT_TRUE(hue > 0.1f || brightness > 0.2f) << "figures " << i << " and " << j;
        }
    }
}

}  // namespace
}  // namespace engine::testing
