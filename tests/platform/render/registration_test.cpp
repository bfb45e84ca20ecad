// The render system draws what registered itself on enable, in the order the scene created it.
#include "render_fixture.h"

namespace engine::testing {
namespace {

class RegistrationTest : public RenderTest {};

TEST_F(RegistrationTest, DisabledDeactivatedAndDestroyedRenderersLeaveThePicture) {
    MeshRenderer& cube = AddCube({0, 0, 0}, Color::red());
    ASSERT_THAT(Centre(*Draw()), NearColor(Color::red()));

    cube.SetEnabled(false);
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::black()));
    cube.SetEnabled(true);
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::red()));

    cube.gameObject().SetActive(false);
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::black()));
    cube.gameObject().SetActive(true);
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::red()));

    scene->Destroy(cube.gameObject());
    Draw();
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::black()));
}

// Two full-screen cameras of equal depth: the one created later draws last, however often the
// earlier one was switched off and on again since.
TEST_F(RegistrationTest, CamerasOfEqualDepthDrawInCreationOrderNotEnableOrder) {
    camera->backgroundColor = Color::red();
    GameObject& second = scene->CreateObject("Second camera");
    second.transform().SetPosition({0, 0, -5});
    Camera& later = second.AddComponent<Camera>();
    later.backgroundColor = Color::green();
    ASSERT_THAT(Centre(*Draw()), NearColor(Color::green()));

    camera->SetEnabled(false);
    Draw();
    camera->SetEnabled(true);
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::green()));
    EXPECT_EQ(renderer->stats().cameras, 2);
}

// Objects that were live before the render system was added are drawn from its first frame.
TEST_F(RegistrationTest, ARenderSystemAddedAfterTheObjectsDrawsThem) {
    Scene late;
    GameObject& eye = late.CreateObject("Camera");
    eye.transform().SetPosition({0, 0, -5});
    eye.AddComponent<Camera>().backgroundColor = Color::black();
    late.CreateObject("Sun").AddComponent<Light>();
    GameObject& cube = late.CreateObject("Cube");
    cube.AddComponent<MeshFilter>().sharedMesh = Mesh::Cube();
    cube.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create(Color::blue()));
    RenderSystem& system = late.AddSystem<RenderSystem>(kSize, kSize);
    late.SetRendering(true);

    late.Step(1.0f / 60.0f);
    EXPECT_THAT(Centre(*system.ReadPixels()), NearColor(Color::blue()));
    EXPECT_EQ(system.stats().cameras, 1);
}

}  // namespace
}  // namespace engine::testing
