/*
 * Draws small scenes offscreen and checks single pixels of the picture, or the renderer's counts
 * of draw calls and triangles. A test places objects, changes the camera, lights, materials or
 * quality level, and calls Draw(); a change shows only in a picture drawn after it. The fixture
 * supplies the scene, camera, renderer and a light named "Sun", except in the last test, which
 * sets up its own on OpenGL ES. The quality level is static state that outlives a scene, so
 * several tests end by setting it back to 1.
 */
#include <stb_image.h>

#include <cstdio>
#include <filesystem>

#include "render_fixture.h"

namespace engine::testing {
namespace {

TEST_F(RenderTest, RedCubeFillsTheCentreOfTheView) {
    AddCube(Vector3::zero(), Color::red());
    const auto picture = Draw();
    // Ambient 0.2 plus the light's 1 on the face looking at the camera, clamped to 1.
    EXPECT_THAT(Centre(*picture), NearColor(Color::red()));
    // A pixel near the corner, which the cube must leave to the black background.
    EXPECT_THAT(picture->GetPixel(1, 1), NearColor(Color::black()));
    // 1 m cube at 5 m with a 60 degree view: about 0.17 of the picture's height.
    const float expectedHalf = 0.5f / (5.5f * std::tan(Mathf::Deg2Rad * 30)) * kSize / 2;
    int redRows = 0;
    for (int y = 0; y < kSize; ++y) {
        // The comparison adds 1 or 0, so the sum is the cube's height in pixels along the middle
        // column.
        redRows += picture->GetPixel(kSize / 2, y).r > 0.5f;
    }
    EXPECT_NEAR(redRows, 2 * expectedHalf, 2);
}

TEST_F(RenderTest, FarClipPlaneHidesAFarObject) {
    // The 10 m cube has its front face at z = 40, within a far plane of 100 m and beyond one of 30
    // m.
    AddCube({0, 0, 45}, Color::red(), Mesh::Cube(10));
    camera->SetFarClipPlane(100);
    EXPECT_GT(Centre(*Draw()).r, 0.5f);
    camera->SetFarClipPlane(30);
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::black()));
}

TEST_F(RenderTest, FieldOfViewWidensAndNarrowsTheView) {
    AddCube(Vector3::zero(), Color::red());
    // Draws anew on each call, so it measures the field of view set just before.
    auto redColumns = [&] {
        const auto picture = Draw();
        int count = 0;
        for (int x = 0; x < kSize; ++x) {
            count += picture->GetPixel(x, kSize / 2).r > 0.5f;
        }
        return count;
    };
    camera->SetFieldOfView(30);
    const int narrow = redColumns();
    camera->SetFieldOfView(90);
    // Size on screen goes with 1 / tan(half the angle): 3.73 for 30 degrees against 1 for 90. The
    // cube should shrink well beyond the factor of 2 asked for here.
    EXPECT_GT(narrow, 2 * redColumns());
}

TEST_F(RenderTest, BackFacesAreNotDrawn) {
    // The plane faces up; seen from below it is culled.
    GameObject& object = scene->CreateObject("Floor");
    object.AddComponent<MeshFilter>().sharedMesh = Mesh::Plane(10, 10);
    // Unlit, so the green doesn't depend on where the sun shines. Black from below can then only
    // mean that nothing was drawn.
    object.AddComponent<MeshRenderer>().SetSharedMaterial(
        Material::Create(Color::green(), ShadingModel::Unlit));
    camera->transform().SetPosition({0, 5, 0});
    camera->transform().SetRotation(Quaternion::Euler(90, 0, 0));
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::green()));
    camera->transform().SetPosition({0, -5, 0});
    camera->transform().SetRotation(Quaternion::Euler(-90, 0, 0));
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::black()));
}

TEST_F(RenderTest, LightsAddUpAndDisabledRenderersVanish) {
    MeshRenderer& cube = AddCube(Vector3::zero(), Color::white());
    scene->Find("Sun")->GetComponent<Light>()->intensity = 0.3f;
    // Ambient 0.2 plus the sun's 0.3 on a white face.
    EXPECT_THAT(Centre(*Draw()), NearColor(Color(0.5f, 0.5f, 0.5f)));
    GameObject& bulb = scene->CreateObject("Bulb");
    // One metre in front of the cube's near face, which is at z = -0.5. The bulb is pure blue, so
    // it can lift only the blue channel above the 0.5 grey.
    bulb.transform().SetPosition({0, 0, -1.5f});
    Light& point = bulb.AddComponent<Light>();
    point.lightType = LightType::Point;
    point.color = Color::blue();
    point.range = 100;
    EXPECT_GT(Centre(*Draw()).b, 0.9f);
    cube.SetEnabled(false);
    // The lights are still on, so black is the background and not an unlit cube.
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::black()));
}

TEST_F(RenderTest, SaturationZeroGivesGreyAndExposureBrightens) {
    // Without ambient light the ungraded colour is exactly the sun's 0.5 red, which the figures
    // below start from.
    renderer->ambientLight = Color::black();
    scene->Find("Sun")->GetComponent<Light>()->intensity = 0.5f;
    AddCube(Vector3::zero(), Color::red());
    ColorGrading& grading = camera->gameObject().AddComponent<ColorGrading>();
    grading.saturation = 0;
    const Color grey = Centre(*Draw());
    // Grey is the colour's luminance, in which red weighs 0.2126: 0.5 red becomes about 0.106 in
    // all three channels.
    EXPECT_NEAR(grey.r, 0.5f * 0.2126f, 0.02f);
    EXPECT_NEAR(grey.g, grey.r, 0.01f);
    EXPECT_NEAR(grey.b, grey.r, 0.01f);
    // Saturation goes back to 1 so that exposure is measured alone: 0.5 doubles to 1, and at -1 EV
    // halves to 0.25.
    grading.saturation = 1;
    grading.postExposure = 1;  // +1 EV doubles
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::red()));
    grading.postExposure = -1;
    EXPECT_THAT(Centre(*Draw()), NearColor(Color(0.25f, 0, 0)));
}

TEST_F(RenderTest, TextureOffsetMovesToTheNextSpriteSheetFrame) {
    // Two frames side by side: red on the left half, green on the right.
    auto sheet = std::make_shared<Texture>(2, 1);
    sheet->SetPixel(0, 0, Color::red());
    sheet->SetPixel(1, 0, Color::green());
    // Without blending between pixels, the two frames don't mix at their border.
    sheet->filter = TextureFilter::Point;
    auto material = Material::Create(Color::white(), ShadingModel::Unlit);
    material->SetMainTexture(sheet);
    // Half scale lets a face show half of the sheet. At its centre u is 0.25, in the red frame; an
    // offset of 0.5 moves that to 0.75, in the green one.
    material->SetMainTextureScale({0.5f, 1});
    MeshRenderer& cube = AddCube(Vector3::zero(), Color::white(), Mesh::Cube(), material);
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::red()));
    cube.material()->SetMainTextureOffset({0.5f, 0});
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::green()));
    // Repeat wrap: an offset of 1.5 shows the second frame again.
    cube.material()->SetMainTextureOffset({1.5f, 0});
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::green()));
}

TEST_F(RenderTest, TintAndEmissionChangeTheColour) {
    MeshRenderer& cube = AddCube(Vector3::zero(), Color::white());
    cube.material()->shading = ShadingModel::Unlit;
    cube.material()->SetColor("_TintColor", Color(0, 1, 1));
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::cyan()));
    // A black base leaves nothing for light or tint to multiply, so the 0.5 red that remains must
    // have been added by the emission.
    cube.material()->SetColor(Color::black());
    cube.material()->SetColor("_EmissionColor", Color(0.5f, 0, 0));
    EXPECT_THAT(Centre(*Draw()), NearColor(Color(0.5f, 0, 0)));
}

TEST_F(RenderTest, DentedMeshIsPrivateRecalculatesBoundsAndIsDrawnAnew) {
    std::shared_ptr<Mesh> shared = Mesh::Cube(2);
    MeshRenderer& dented = AddCube({-10, 0, 0}, Color::red(), shared);
    MeshRenderer& intact = AddCube({10, 0, 0}, Color::red(), shared);
    MeshFilter& filter = *dented.gameObject().GetComponent<MeshFilter>();
    // The first call gives the filter its own copy and later calls return that same one, so edits
    // through it never reach the mesh the other cube still shares.
    Mesh* own = filter.mesh();
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(filter.mesh(), own);  // copied once
    for (Vector3& vertex : own->vertices) {
        // The corners start at z = -1 and 1. The far ones are pressed to 0, then the right side
        // moves back by 0.5: the largest z becomes 0.5, the smallest stays -1 on the left, and the
        // depth is 1.5.
        vertex.z = std::min(vertex.z, 0.0f) + (vertex.x > 0 ? 0.5f : 0.0f);
    }
    // The bounds are stored, so they have to be recomputed after the vertices move. The vertices
    // are a plain array, so an edit goes unannounced until MarkChanged() is called.
    own->RecalculateBounds();
    own->MarkChanged();
    EXPECT_EQ(own->bounds().max().z, 0.5f);
    EXPECT_EQ(own->bounds().min().z, -1.0f);
    EXPECT_EQ(shared->bounds().max().z, 1.0f);
    EXPECT_EQ(intact.bounds().size(), Vector3(2, 2, 2));
    EXPECT_NEAR(dented.bounds().size().z, 1.5f, 1e-5f);
    // The picture follows the new vertices: squash the dented copy to nothing in front.
    dented.transform().SetPosition(Vector3::zero());
    EXPECT_GT(Centre(*Draw()).r, 0.5f);
    for (Vector3& vertex : own->vertices) {
        vertex = vertex * 0.01f;
    }
    // The bounds are left as they were. They are now larger than the mesh, so they can't hide it,
    // and the centre turns black because the shrunken cube no longer covers that pixel.
    own->MarkChanged();
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::black()));
}

TEST_F(RenderTest, RenderersSharingMeshAndMaterialDrawInOneCall) {
    std::shared_ptr<Mesh> box = Mesh::Cube(0.2f);
    auto material = Material::Create(Color::red());
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 100; ++i) {
        // Column i % 10 and row i / 10, 0.3 m apart. The boxes are 0.2 m wide, so they don't
        // touch.
        boxes.push_back(&AddCube({(i % 10) * 0.3f - 1.5f, (i / 10) * 0.3f - 1.5f, 0}, Color::red(),
                                 box, material));
    }
    Draw();
    // The boxes into the shadow map and into the picture, and the grading pass.
    EXPECT_EQ(renderer->stats().drawCalls, 3);
    // 100 boxes of 12 triangles. The shadow map draws them too, but the count includes them only
    // once.
    EXPECT_EQ(renderer->stats().triangles, 1200);
    boxes[0]->material()->SetColor(Color::green());  // its own copy now
    Draw();
    // The recoloured box no longer shares its material, so there are two groups: two calls into
    // the shadow map, two into the picture and one for grading.
    EXPECT_EQ(renderer->stats().drawCalls, 5);
}

TEST_F(RenderTest, CamerasDrawByDepthIntoTheirViewports) {
    AddCube(Vector3::zero(), Color::red());
    GameObject& second = scene->CreateObject("Inset");
    second.transform().SetPosition({0, 0, -5});
    Camera& inset = second.AddComponent<Camera>();
    inset.depth = 1;
    // Fractions of the picture, starting at its bottom left corner. With an empty culling mask the
    // inset shows nothing but its blue background, drawn over the first camera's picture because
    // its depth is higher.
    inset.viewport = Vector4(0, 0, 0.25f, 0.25f);
    inset.backgroundColor = Color::blue();
    inset.cullingMask = LayerMask::None();
    const auto picture = Draw();
    EXPECT_EQ(renderer->stats().cameras, 2);
    EXPECT_THAT(picture->GetPixel(2, 2), NearColor(Color::blue()));
    EXPECT_THAT(Centre(*picture), NearColor(Color::red()));
    EXPECT_EQ(Camera::main(), camera);
}

TEST_F(RenderTest, QualityLevelsSwitchAtOnceAndKeepThePictureSize) {
    AddCube(Vector3::zero(), Color::red());
    ASSERT_EQ(QualitySettings::levels().size(), 3u);
    // The order covers a jump over the middle level and a step down, and ends on 1, which the last
    // check relies on: the out-of-range 7 must leave the level as it was.
    for (int level : {0, 2, 1}) {
        QualitySettings::SetQualityLevel(level);
        const auto picture = Draw();
        EXPECT_EQ(picture->width(), kSize);
        EXPECT_THAT(Centre(*picture), NearColor(Color::red())) << "level " << level;
    }
    QualitySettings::SetQualityLevel(7);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
}

TEST_F(RenderTest, ScreenshotIsAPngWithTheTopRowFirst) {
    AddCube({0, 1.5f, 0}, Color::red());  // in the upper half of the view
    Draw();
    const std::string path =
        (std::filesystem::temp_directory_path() / "sandbox_render_test.png").string();
    ASSERT_TRUE(renderer->SaveScreenshot(path));
    int width = 0, height = 0, channels = 0;
    // The flip flag is global in stb_image, so it is set here instead of relying on what other
    // code left.
    stbi_set_flip_vertically_on_load(0);
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(width, kSize);
    const int upperRow = kSize / 2 - 16;  // PNG rows count from the top
    // Four channels are requested, so a pixel is four bytes and this is its red. The mirrored row,
    // as far below the middle, must be dark; a picture saved upside down would swap the two.
    EXPECT_GT(data[(upperRow * kSize + kSize / 2) * 4], 128);
    EXPECT_LT(data[((kSize - 1 - upperRow) * kSize + kSize / 2) * 4], 16);
    stbi_image_free(data);
    std::remove(path.c_str());
    EXPECT_FALSE(renderer->SaveScreenshot("/nonexistent-folder/shot.png"));
}

// Fills an 8 by 8 pixel square at the picture's origin with one colour, enough to tell which
// overlay is on top.
class Corner : public OverlayProvider {
  public:
    explicit Corner(Color color) : color_(color) {}
    void DrawOverlay(Painter2D& painter, int, int) override {
        painter.DrawQuad(Rect(0, 0, 8, 8), color_);
    }

  private:
    Color color_;
};

TEST_F(RenderTest, OverlaysDrawOverTheGradedPicture) {
    Corner corner(Color::blue());
    Corner under(Color::green());
    renderer->AddOverlay(&corner, 5);
    renderer->AddOverlay(&under, 1);  // a lower order draws first, so underneath
    ColorGrading& grading = camera->gameObject().AddComponent<ColorGrading>();
    // Grading would turn the blue square grey, so pure blue at (3, 3) shows that overlays are
    // drawn after it.
    grading.saturation = 0;  // the overlay keeps its colour
    const auto picture = Draw();
    EXPECT_THAT(picture->GetPixel(3, 3), NearColor(Color::blue()));
    EXPECT_THAT(picture->GetPixel(20, 20), NearColor(Color::black()));
    renderer->RemoveOverlay(&corner);
    EXPECT_THAT(Draw()->GetPixel(3, 3), NearColor(Color::green()));
    // The renderer was given pointers to these local objects, so both have to be removed before
    // they go out of scope.
    renderer->RemoveOverlay(&under);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(RenderTest, ShadowsFallOnlyAtQualityLevelsThatHaveThem) {
    GameObject& ground = scene->CreateObject("Ground");
    ground.AddComponent<MeshFilter>().sharedMesh = Mesh::Plane(40, 40);
    ground.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create(Color::white()));
    MeshRenderer& block = AddCube({0, 2, 0}, Color::white());
    scene->Find("Sun")->transform().SetRotation(Quaternion::Euler(90, 0, 0));  // straight down
    camera->transform().SetPosition({0, 3, -6});
    camera->transform().LookAt(Vector3::zero());
    // The line of sight to the origin is only 0.25 m above the ground where it meets the block's
    // front at z = -0.5. The block's underside is at 1.5 m, so this pixel shows ground and not the
    // block.
    const Vector3 below = camera->WorldToScreenPoint(Vector3::zero(), kSize, kSize);
    auto groundUnderTheBlock = [&] {
        return Draw()->GetPixel(static_cast<int>(below.x), static_cast<int>(below.y));
    };
    QualitySettings::SetQualityLevel(0);
    ASSERT_FALSE(QualitySettings::current().shadows);
    EXPECT_THAT(groundUnderTheBlock(), NearColor(Color::white()));
    QualitySettings::SetQualityLevel(2);
    ASSERT_TRUE(QualitySettings::current().shadows);
    EXPECT_THAT(groundUnderTheBlock(), NearColor(Color(0.2f, 0.2f, 0.2f)));  // ambient only
    // Shadows stay on at this level, so the return to white proves that the block cast the shade.
    block.castShadows = false;
    EXPECT_THAT(groundUnderTheBlock(), NearColor(Color::white()));
    // Lit ground away from the block keeps its light.
    const Vector3 aside = camera->WorldToScreenPoint({3, 0, 0}, kSize, kSize);
    EXPECT_THAT(Draw()->GetPixel(static_cast<int>(aside.x), static_cast<int>(aside.y)),
                NearColor(Color::white()));
}

// Medium's shadows come from small casters only (figures, vehicles), High's from every caster
// (a tower too); the map changes size between them.
TEST_F(RenderTest, MediumShadowsComeFromSmallCastersOnly) {
    GameObject& ground = scene->CreateObject("Ground");
    ground.AddComponent<MeshFilter>().sharedMesh = Mesh::Plane(40, 40);
    ground.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create(Color::white()));
    AddCube({-2, 1.5f, 0}, Color::white());
    MeshRenderer& tower = AddCube({2, 8, 0}, Color::white());  // floats from 3.5 m to 12.5 m
    // The mesh is a 1 m cube like the other, so the tower's size as a caster has to come from its
    // scale.
    tower.transform().SetLocalScale({1, 9, 1});
    scene->Find("Sun")->transform().SetRotation(Quaternion::Euler(90, 0, 0));
    camera->transform().SetPosition({0, 3, -6});
    camera->transform().LookAt(Vector3::zero());
    auto groundAt = [&](float x) {
        // Reads the last picture without drawing, so Draw() must come after each change of level.
        const std::shared_ptr<Texture> picture = renderer->ReadPixels();
        const Vector3 at = camera->WorldToScreenPoint({x, 0, 0}, kSize, kSize);
        return picture->GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    const Color shade(0.2f, 0.2f, 0.2f);  // the ambient light alone
    QualitySettings::SetQualityLevel(1);
    Draw();
    EXPECT_THAT(groundAt(-2), NearColor(shade)) << "under the small cube";
    EXPECT_THAT(groundAt(2), NearColor(Color::white())) << "under the tower";
    QualitySettings::SetQualityLevel(2);
    Draw();
    EXPECT_THAT(groundAt(-2), NearColor(shade));
    EXPECT_THAT(groundAt(2), NearColor(shade));
    // Going back down must drop the tower's shadow again, not keep what the larger map held.
    QualitySettings::SetQualityLevel(1);
    Draw();
    EXPECT_THAT(groundAt(2), NearColor(Color::white())) << "back on the smaller map";
}

// The sky light on a white face turned away from the sun: the sky's colour from above, the
// ground's from below, a blend on a wall, and nothing without it.
struct SkyLightCase {
    const char* name;
    // Which way the face looks. It needn't have length 1, as the test normalizes it.
    Vector3 normal;
    float skyLight;
    // Follows the normal's height as 0.5 + 0.5 * y: a wall gets 0.5, a face tilted up by 45
    // degrees about 0.85 and one tilted down about 0.15.
    float skyShare;  // of the sky's colour against the ground's
};

class SkyLightTest : public RenderTest, public ::testing::WithParamInterface<SkyLightCase> {};

TEST_P(SkyLightTest, ShadedFacesTakeTheSkyAboveAndTheGroundBelow) {
    const SkyLightCase& c = GetParam();
    // Ambient light is off and the sun shines towards -z, the way the faces look, so it strikes
    // them from behind. What remains is the sky light alone.
    renderer->ambientLight = Color::black();
    scene->Find("Sun")->transform().SetRotation(Quaternion::Euler(0, 180, 0));  // from behind
    camera->skyZenithColor = Color(0.2f, 0.4f, 0.8f);
    camera->skyHorizonColor = Color(0.6f, 0.8f, 0.9f);
    camera->skyGroundColor = Color(0.4f, 0.3f, 0.2f);
    camera->skyLight = c.skyLight;
    GameObject& face = scene->CreateObject("Face");
    // The plane mesh faces up, so the turn from up to the normal aims it.
    face.transform().SetRotation(Quaternion::FromToRotation(Vector3::up(), c.normal.normalized()));
    face.AddComponent<MeshFilter>().sharedMesh = Mesh::Plane(2, 2);
    face.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create(Color::white()));
    // The mean of the zenith and horizon colours: 0.2 and 0.6 give 0.4, 0.4 and 0.8 give 0.6, 0.8
    // and 0.9 give 0.85.
    const Color sky(0.4f, 0.6f, 0.85f);
    // For the wall this is (0.4, 0.45, 0.525). Red is 0.4 in both sky and ground, so green and
    // blue tell the shares apart.
    const Color expected = Color::Lerp(camera->skyGroundColor, sky, c.skyShare) * c.skyLight;
    EXPECT_THAT(Centre(*Draw()), NearColor(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Faces, SkyLightTest,
    ::testing::Values(SkyLightCase{"Wall", {0, 0, -1}, 1, 0.5f},
                      SkyLightCase{"TiltedUp", {0, 1, -1}, 1, 0.5f + 0.5f * 0.70711f},
                      SkyLightCase{"TiltedDown", {0, -1, -1}, 1, 0.5f - 0.5f * 0.70711f},
                      SkyLightCase{"HalfStrength", {0, 0, -1}, 0.5f, 0.5f},
                      SkyLightCase{"Off", {0, 0, -1}, 0, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// A caster far outside the light's box round the view is left out of the shadow map.
TEST_F(RenderTest, ShadowMapDrawsOnlyTheCastersNearTheView) {
    QualitySettings::SetQualityLevel(2);
    AddCube({0, 0, 5}, Color::white());
    // Its own material keeps it from sharing a call with the near cube, so drawing it into the
    // shadow map would raise the count from 3 to 4.
    AddCube({0, 0, -400}, Color::red());  // far behind the camera, another material
    Draw();
    // The near cube in the map and in the picture, then the colour grading.
    EXPECT_EQ(renderer->stats().drawCalls, 3);
    QualitySettings::SetQualityLevel(1);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(RenderTest, InstancesOutsideTheViewAreNotSent) {
    std::shared_ptr<Mesh> box = Mesh::Cube();
    auto material = Material::Create(Color::red());
    AddCube(Vector3::zero(), Color::red(), box, material);
    AddCube({100, 0, 0}, Color::red(), box, material);  // far to the side
    AddCube({0, 0, -20}, Color::red(), box, material);  // behind the camera
    Draw();
    // Just the middle cube's 12 triangles. The three share mesh and material, so culling has to
    // work on each instance and not on the group.
    EXPECT_EQ(renderer->stats().triangles, 12);
    // A big plane whose centre is out of view still reaches into it.
    GameObject& floor = scene->CreateObject("Floor");
    // 200 m wide and centred at z = 60, the plane reaches from -40 to 160 and so passes under the
    // camera.
    floor.transform().SetPosition({0, -1, 60});
    floor.AddComponent<MeshFilter>().sharedMesh = Mesh::Plane(200, 200);
    floor.AddComponent<MeshRenderer>().SetSharedMaterial(material);
    // A mesh built by hand without its bounds computed is never culled.
    auto raw = std::make_shared<Mesh>();
    raw->vertices = box->vertices;
    raw->triangles = box->triangles;
    AddCube({0, 0, 3}, Color::red(), raw, material);
    Draw();
    // The middle cube, the floor's two triangles and the hand-built cube; the two cubes out of
    // view still add nothing.
    EXPECT_EQ(renderer->stats().triangles, 12 + 2 + 12);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// The same drawing code on OpenGL ES 3.0, as phones run it.
TEST(RenderOnEs, RedCubeShadowsAndGradingWorkOnOpenGlEs3) {
    std::string error;
    // Declared before the scene, so the context outlives the renderer that draws with it.
    std::unique_ptr<OffscreenContext> es = OffscreenContext::Create(error, GraphicsApi::OpenGLES30);
    ASSERT_NE(es, nullptr) << "no OpenGL ES 3.0 context: " << error;
    EXPECT_THAT(es->version(), ::testing::StartsWith("OpenGL ES 3"));
    LogCapture log;
    TimeState::Get().Reset();
    QualitySettings::SetQualityLevel(2);  // multisampling and shadows
    {
        // The inner block destroys the scene and renderer while the context and the log capture
        // still exist, so errors logged during teardown count too.
        Scene scene;
        RenderSystem& renderer = scene.AddSystem<RenderSystem>(64, 64);
        ASSERT_TRUE(renderer.usable());
        scene.SetRendering(true);
        GameObject& eye = scene.CreateObject("Camera");
        eye.transform().SetPosition({0, 0, -5});
        eye.AddComponent<Camera>().backgroundColor = Color::black();
        eye.AddComponent<ColorGrading>().saturation = 0;
        scene.CreateObject("Sun").AddComponent<Light>();
        GameObject& cube = scene.CreateObject("Cube");
        cube.AddComponent<MeshFilter>().sharedMesh = Mesh::Cube();
        cube.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create(Color::red()));
        scene.Step(1.0f / 60.0f);
        const Color centre = renderer.ReadPixels()->GetPixel(32, 32);
        // Ambient and sun together clamp the red to 1, and zero saturation turns that into its
        // luminance, 0.2126.
        EXPECT_NEAR(centre.r, 0.2126f, 0.02f);
        EXPECT_NEAR(centre.g, centre.r, 0.01f);
    }
    QualitySettings::SetQualityLevel(1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace engine::testing
