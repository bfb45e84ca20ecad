/*
 * Loads scenes from JSON into the fixture's scene and checks the outcome in the drawn picture, in
 * the components and in the log. Components name their materials, so a material has to be in the
 * library before the load, and a name that is not there fails the load as a whole.
 */
#include "platform/core/scene_file.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

TEST_F(RenderTest, SceneFilesDescribeCamerasLightsMeshesAndMaterials) {
    RegisterRenderComponents();
    AssetLibrary<Material>::Add("Brick", Material::Create(Color::red(), ShadingModel::Unlit));
    // Eye carries no tag in the file, so the fixture's camera, tagged MainCamera, has to be
    // inactive for Camera::main() to give Eye.
    camera->gameObject().SetActive(false);
    const Json file = Json::parse(R"({"objects": [
        {"name": "Eye", "position": [0, 0, -4], "components": [
            {"type": "Camera", "fieldOfView": 40, "farClipPlane": 50, "clearFlags": "solidColor",
             "backgroundColor": [0, 0, 1]},
            {"type": "ColorGrading", "saturation": 1, "postExposure": 0}]},
        {"name": "Lamp", "components": [{"type": "Light", "lightType": "point", "range": 9}]},
        {"name": "Wall", "components": [
            {"type": "MeshFilter", "mesh": "Cube"},
            {"type": "MeshRenderer", "materials": ["Brick"]}]}]})");
    ASSERT_TRUE(SceneFile::Load(*scene, file, "look.json"));
    const Camera* eye = scene->Find("Eye")->GetComponent<Camera>();
    EXPECT_EQ(eye->fieldOfView, 40);
    const auto picture = Draw();
    EXPECT_THAT(Centre(*picture), NearColor(Color::red()));
    // At 3.5 m and 40 degrees the view reaches about 1.27 m up from the centre, the wall only 0.5
    // m, so the corner shows Eye's background.
    EXPECT_THAT(picture->GetPixel(1, 1), NearColor(Color::blue()));
    EXPECT_EQ(Camera::main(), eye);
    const Json saved = ReadFields(*scene->Find("Wall")->GetComponent<MeshRenderer>());
    EXPECT_EQ(saved["materials"], Json::array({"Brick"}));
}

TEST_F(RenderTest, UnknownMaterialInASceneFileIsAClearError) {
    RegisterRenderComponents();
    LogCapture log;
    const Json file = Json::parse(R"({"objects": [{"name": "Wall", "components": [
        {"type": "MeshRenderer", "materials": ["Nowhere"]}]}]})");
    EXPECT_FALSE(SceneFile::Load(*scene, file, "bad.json"));
    EXPECT_TRUE(log.Contains("no material named \"Nowhere\"", LogLevel::Error));
    // The object must not stay behind half built when one of its components fails.
    EXPECT_EQ(scene->Find("Wall"), nullptr);
}

}  // namespace
}  // namespace engine::testing
