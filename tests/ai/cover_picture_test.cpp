// Two template cover shooters in cover, seen from behind: one crouched behind the low cover,
// one standing behind the high one; checked by the height of each body's coloured pixels.
// With SANDBOX_WRITE_SCREENSHOTS=1 the picture is also saved as
// docs/screenshots/cover_low_and_high.png.
#include <algorithm>

#include "agent_picture.h"
#include "cover_fixture.h"

namespace ai_test {
namespace {

using engine::Color;

constexpr int kWidth = 480;
constexpr int kHeight = 300;
const Color kBody{0.2f, 0.75f, 0.3f, 1.0f};
const Color kCover{0.55f, 0.38f, 0.2f, 1.0f};

// Rows spanned by the body's (green-dominant) pixels in the columns [from, to).
int BodyRows(const engine::Texture& picture, int from, int to) {
    int bottom = picture.height();
    int top = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = from; x < to; ++x) {
            const Color c = picture.GetPixel(x, y);
            if (c.g - std::max(c.r, c.b) > 0.15f) {
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
        }
    }
    return top < 0 ? 0 : top - bottom + 1;
}

// Pixels of the cover colour (brown: red over green over blue) in the columns [from, to).
int CoverPixels(const engine::Texture& picture, int from, int to) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = from; x < to; ++x) {
            const Color c = picture.GetPixel(x, y);
            count += c.r > c.g + 0.08f && c.g > c.b + 0.05f ? 1 : 0;
        }
    }
    return count;
}

class CoverPictureTest : public CoverTest {
  protected:
    void SetUp() override {
        renderer = AddPictureRenderer(scene, kWidth, kHeight);
        ASSERT_NE(renderer, nullptr);
        scene.SetRendering(false);  // only the picture is drawn
        Paint(*lowCover, {4, 1, 0.6f});
        Paint(*highCover, {4, 3, 0.6f});
        GameObject& ground = scene.CreateObject("GroundLook");
        ground.AddComponent<engine::MeshFilter>().sharedMesh = engine::Mesh::Plane(40, 40);
        ground.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
            engine::Material::Create({0.55f, 0.55f, 0.58f, 1.0f}));
        GameObject& sun = scene.CreateObject("Sun");
        sun.transform().SetRotation(Quaternion::Euler(45, 10, 0));  // from behind the camera
        sun.AddComponent<engine::Light>().intensity = 0.9f;
        GameObject& eye = scene.CreateObject("Camera");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<engine::Camera>();
        camera->backgroundColor = {0.12f, 0.12f, 0.14f, 1.0f};
        camera->SetFieldOfView(40);
    }

    // A box of the cover colour over the cover's collider.
    void Paint(GameObject& cover, const Vector3& size) {
        GameObject& look = scene.CreateObject("CoverLook", &cover.transform());
        look.transform().SetLocalScale(size);
        look.AddComponent<engine::MeshFilter>().sharedMesh = engine::Mesh::Cube();
        look.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
            engine::Material::Create(kCover));
    }

    TarvixAI& DressedShooter(const Vector3& position) {
        TarvixAI& agent = *TemplateShooter(position);
        DressSkeleton(scene, *agent.hipBone, kBody);
        return agent;
    }

    engine::RenderSystem* renderer = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(CoverPictureTest, OneShooterCrouchesBehindTheLowCoverAndOneStandsBehindTheHigh) {
    TarvixAI& low = DressedShooter({-13, 0, -3});
    TarvixAI& high = DressedShooter({-6, 0, -3});
    for (TarvixAI* agent : {&low, &high}) {
        ShooterOf(*agent).shootEvery = {60.0f, 60.0f};  // they stay in cover for the picture
    }
    MakeTarget({-9.5f, 0, 5});  // within the patrol's 10 m sight
    ASSERT_TRUE(RunUntil([&] { return low.tookCover && high.tookCover; }, 8.0f));
    ASSERT_EQ(CoverOf(low).coverProps.cover.get(), &lowCover->transform());
    ASSERT_EQ(CoverOf(high).coverProps.cover.get(), &highCover->transform());
    RunSeconds(1.0f);  // into the cover poses, turned to the covers' surfaces
    // From far behind with a narrow view, so both bodies are drawn at nearly one scale.
    camera->SetFieldOfView(16);
    camera->transform().SetPosition({-9.5f, 3.5f, -30.0f});
    camera->transform().SetRotation(
        Quaternion::LookRotation(Vector3(-9.5f, 1.0f, 2.0f) - camera->transform().position()));
    scene.SetRendering(true);
    renderer->Render(scene);
    auto picture = renderer->ReadPixels();
    SaveScreenshotWhenAsked(*renderer, "cover_low_and_high");

    // The low cover and its agent are on the left half, the high ones on the right.
    const int crouched = BodyRows(*picture, 0, kWidth / 2);
    const int standing = BodyRows(*picture, kWidth / 2, kWidth);
    EXPECT_GT(crouched, 10) << "the crouched shooter shows";
    EXPECT_GT(standing, 10) << "the standing shooter shows";
    // Crouched on hips half as high the body spans about three quarters of a standing one.
    EXPECT_LT(crouched * 100, standing * 85) << "crouched is lower than standing";
    EXPECT_GT(CoverPixels(*picture, 0, kWidth / 2), 500) << "the low cover shows";
    EXPECT_GT(CoverPixels(*picture, kWidth / 2, kWidth), 500) << "the high cover shows";
}

}  // namespace
}  // namespace ai_test
