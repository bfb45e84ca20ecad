// The city's look: textures made by code, mipmaps, the sky with its sun, distance fog that
// follows the far clip plane, and a street put together from them. With
// SANDBOX_WRITE_SCREENSHOTS=1 the street is written to docs/screenshots.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/core/assets.h"
#include "platform/render/procedural_textures.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

// The weights add up to 1, so a grey of 0.4 gives 0.4, while green counts far more than blue.
float Luminance(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Share of the texels for which `test` holds.
float Share(const Texture& texture, const std::function<bool(const Color&)>& test) {
    int count = 0;
    for (int y = 0; y < texture.height(); ++y) {
        for (int x = 0; x < texture.width(); ++x) {
            // The test's answer counts as 1 or 0.
            count += test(texture.GetPixel(x, y));
        }
    }
    // The cast comes before the division; dividing the integers would give 0 for any share below
    // one.
    return static_cast<float>(count) / (texture.width() * texture.height());
}

Color Mean(const Texture& texture) {
    // Alpha starts at zero too, so it is averaged like the colours.
    Color sum(0, 0, 0, 0);
    for (int y = 0; y < texture.height(); ++y) {
        for (int x = 0; x < texture.width(); ++x) {
            sum = sum + texture.GetPixel(x, y);
        }
    }
    return sum * (1.0f / (texture.width() * texture.height()));
}

// Mean difference between columns `a` and `b` (rows when `rows`).
float LineDifference(const Texture& t, int a, int b, bool rows) {
    // One loop over the width serves both rows and columns, so the texture has to be square.
    float sum = 0;
    for (int i = 0; i < t.width(); ++i) {
        const Color p = rows ? t.GetPixel(i, a) : t.GetPixel(a, i);
        const Color q = rows ? t.GetPixel(i, b) : t.GetPixel(b, i);
        // Differences are made positive texel by texel; otherwise a brighter spot would cancel a
        // darker one and hide a seam.
        sum += std::abs(Luminance(p) - Luminance(q));
    }
    return sum / t.width();
}

// One surface to test: `make` takes a size and a seed, and `looksRight` holds the expectations on
// the result. As `make` is a plain function pointer, a lambda used for it must not capture
// anything.
struct TextureCase {
    const char* name;
    std::shared_ptr<Texture> (*make)(int, uint32_t);
    std::function<void(const Texture&)> looksRight;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const TextureCase& c, std::ostream* out) {
    *out << c.name;
}

class ProceduralTextureTest : public ::testing::TestWithParam<TextureCase> {};

TEST_P(ProceduralTextureTest, ReadsAsItsSurfaceTilesAndComesFromItsSeed) {
    const TextureCase& c = GetParam();
    const auto texture = c.make(256, 7);
    // Fatal on a mismatch, because the loops below read columns and rows up to 255.
    ASSERT_EQ(texture->width(), 256);
    EXPECT_TRUE(texture->mipmaps);
    EXPECT_EQ(texture->wrap, TextureWrap::Repeat);
    c.looksRight(*texture);
    // Whole byte arrays are compared, so one differing texel breaks the promise that a seed gives
    // the same texture again.
    EXPECT_EQ(c.make(256, 7)->bytes(), texture->bytes());
    EXPECT_NE(c.make(256, 8)->bytes(), texture->bytes());
    EXPECT_EQ(c.make(300, 7)->width(), 256) << "sizes round down to a power of two";
    // Across the tile's edge the texels change no more than between any neighbours inside.
    for (bool rows : {false, true}) {
        float sharpest = 0;
        // The 255 neighbouring pairs inside the tile set the measure. The pair 255 and 0 meets
        // when the texture repeats, and may exceed the sharpest of them by just 0.01.
        for (int i = 0; i < 255; ++i) {
            sharpest = std::max(sharpest, LineDifference(*texture, i, i + 1, rows));
        }
        EXPECT_LE(LineDifference(*texture, 255, 0, rows), sharpest + 0.01f)
            << (rows ? "rows" : "columns");
    }
}

// The bounds describe a look rather than exact texels, so a generator may change in detail as long
// as its surface can still be recognised.
const TextureCase kTextures[] = {
    {"Asphalt", ProceduralTextures::Asphalt,
     [](const Texture& t) {
         const Color mean = Mean(t);
         EXPECT_GT(Luminance(mean), 0.12f);
         EXPECT_LT(Luminance(mean), 0.3f);
         EXPECT_NEAR(mean.r, mean.b, 0.04f) << "grey";
     }},
    {"Concrete", ProceduralTextures::Concrete,
     [](const Texture& t) {
         const Color mean = Mean(t);
         EXPECT_GT(Luminance(mean), 0.45f);
         EXPECT_LT(Luminance(mean), 0.72f);
         EXPECT_NEAR(mean.r, mean.b, 0.06f) << "grey";
         // The mean must be above 0.45, so darker texels stand out from the slabs; 2 percent of
         // the tile is about 1311 texels.
         EXPECT_GT(Share(t, [](const Color& c) { return Luminance(c) < 0.45f; }), 0.02f)
             << "seams between the slabs";
     }},
    {"BrickWindows", ProceduralTextures::BrickWindows,
     [](const Texture& t) {
         // Grey has equal red and green, so a ratio of 1.6 picks out clearly red texels.
         EXPECT_GT(Share(t, [](const Color& c) { return c.r > 1.6f * c.g; }), 0.4f) << "brick";
         EXPECT_GT(Share(t, [](const Color& c) { return c.b > c.r + 0.05f; }), 0.08f) << "glass";
         // Any share above zero will do: a single matching texel is enough.
         EXPECT_GT(Share(t, [](const Color& c) { return c.r > 0.85f && c.g > 0.65f; }), 0.0f)
             << "a lit window";
     }},
    {"RenderedFacade",
     [](int size, uint32_t seed) {
         // Facade takes a style first, so this wrapper fixes the style and leaves the size and
         // seed that `make` expects.
         ProceduralTextures::FacadeStyle style;
         style.wall = ProceduralTextures::FacadeWall::Render;
         style.wallColor = Color(0.84f, 0.77f, 0.62f);
         style.windowsPerSide = 4;
         style.litShare = 0.0f;
         return ProceduralTextures::Facade(style, size, seed);
     },
     [](const Texture& t) {
         auto cream = [](const Color& c) {
             // Red and blue within 0.1 of the wall colour set above; change both together.
             return std::abs(c.r - 0.84f) < 0.1f && std::abs(c.b - 0.62f) < 0.1f;
         };
         EXPECT_GT(Share(t, cream), 0.5f) << "the render's colour";
         EXPECT_GT(Share(t, [](const Color& c) { return c.b > c.r + 0.05f; }), 0.08f) << "glass";
         // Shading may lift the wall's red of 0.84 past the limit, and its green of 0.77 passes
         // anyway. The bound on blue, below the wall's 0.62, keeps the wall from counting as a lit
         // window.
         EXPECT_EQ(
             Share(t, [](const Color& c) { return c.r > 0.85f && c.g > 0.6f && c.b < 0.52f; }),
             0.0f)
             << "no lit window";
     }},
    {"Grass", ProceduralTextures::Grass,
     [](const Texture& t) {
         const Color mean = Mean(t);
         EXPECT_GT(mean.g, 1.3f * mean.r);
         EXPECT_GT(mean.g, 2.0f * mean.b);
         // Light and dark texels must both be present, so a flat green with the right mean would
         // fail.
         EXPECT_GT(Share(t, [](const Color& c) { return c.g > 0.45f; }), 0.05f) << "light";
         EXPECT_GT(Share(t, [](const Color& c) { return c.g < 0.38f; }), 0.05f) << "dark";
     }},
};

// The name becomes part of the test's name, where GoogleTest allows no spaces; hence BrickWindows
// here although the asset is called Brick Windows.
INSTANTIATE_TEST_SUITE_P(Surfaces, ProceduralTextureTest, ::testing::ValuesIn(kTextures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProceduralTextureAssets, RegisteredAsTexturesAndTexturedMaterialsByName) {
    ProceduralTextures::RegisterAssets();
    for (const char* name : {"Asphalt", "Concrete", "Brick Windows", "Grass"}) {
        const auto texture = AssetLibrary<Texture>::Find(name);
        ASSERT_NE(texture, nullptr) << name;
        const auto material = AssetLibrary<Material>::Find(name);
        ASSERT_NE(material, nullptr) << name;
        // Pointers are compared: the material must share the registered texture, not hold an equal
        // copy.
        EXPECT_EQ(material->mainTexture(), texture);
    }
}

// A plane of one-texel black and white squares far off: with mipmaps it reads as even grey;
// without, as a scatter of black and white.
TEST_F(RenderTest, MipmapsKeepAFineTextureEvenInTheDistance) {
    auto checker = std::make_shared<Texture>(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            checker->SetPixel(x, y, (x + y) % 2 ? Color::white() : Color::black());
        }
    }
    auto material = Material::Create(Color::white(), ShadingModel::Unlit);
    material->SetMainTexture(checker);
    // 16 repeats of 64 texels put 1024 across the face, which covers about 52 pixels: some 20
    // texels to a pixel.
    material->SetMainTextureScale({16, 16});
    MeshRenderer& plane = AddCube({0, 0, 60}, Color::white(), Mesh::Cube(), material);
    plane.transform().SetLocalScale({60, 60, 1});
    // Counts the pixels far from middle grey, with green below 0.2 or above 0.8. It draws anew on
    // each call, so it sees changes made to the texture in between.
    auto harsh = [&] {
        const auto picture = Draw();
        int count = 0;
        // The face spans roughly pixels 6 to 58, so this window stays clear of its edges and the
        // background.
        for (int y = 8; y < 56; ++y) {
            for (int x = 8; x < 56; ++x) {
                count += std::abs(picture->GetPixel(x, y).g - 0.5f) > 0.3f;
            }
        }
        return count;
    };
    const int aliased = harsh();
    checker->mipmaps = true;
    // This texel is black already, so the pattern stays the same.
    checker->SetPixel(0, 0, Color::black());  // a change uploads the texture again
    EXPECT_GT(aliased, 50);
    EXPECT_EQ(harsh(), 0);
}

// Paint lying in the very plane of the road, far off and seen at a slant: with a depth
// offset it covers the road wherever it lies, whichever is drawn last.
TEST_F(RenderTest, PaintWithADepthOffsetNeverFlickersAgainstTheSurfaceUnderIt) {
    // From 20 m up, the surfaces' top at y = 0, between 100 and 400 m along z, is seen at a slant
    // of 3 to 11 degrees.
    camera->transform().SetPosition({0, 20, 0});
    auto paint = Material::Create(Color::white(), ShadingModel::Unlit);
    // Paint and road have the same centre and size, so their faces coincide exactly and depth
    // alone cannot separate them.
    MeshRenderer& line = AddCube({0, -0.5f, 250}, Color::white(), Mesh::Cube(), paint);
    line.transform().SetLocalScale({400, 1, 300});
    MeshRenderer& road = AddCube({0, -0.5f, 250}, Color::red(), Mesh::Cube(),
                                 Material::Create(Color::red(), ShadingModel::Unlit));
    road.transform().SetLocalScale({400, 1, 300});
    auto roadShowing = [&] {
        const auto picture = Draw();
        int red = 0;
        // The horizon is at row 32, and the far end of the road lies just under row 30.
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const Color c = picture->GetPixel(x, y);
                // White paint has high green and the background low red, so neither is counted.
                red += c.r > 0.5f && c.g < 0.5f;
            }
        }
        return red;
    };
    EXPECT_GT(roadShowing(), 0) << "without an offset the road wins";
    // The cube shares this material, so the change reaches the next draw without touching the
    // renderer.
    paint->depthOffset = 2.0f;
    EXPECT_EQ(roadShowing(), 0);
}

// Looking level along +z with the sun 20 degrees up straight ahead.
class SkyTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the code below would go on to use a camera that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        camera->clearFlags = CameraClear::Sky;
        camera->sunSize = 4;
        Light* sun = scene->FindObjectOfType<Light>();
        // The light shines along its forward axis: turned by 180 degrees and tilted down by 20 it
        // travels towards -z, which places the sun ahead at +z.
        sun->transform().SetRotation(Quaternion::Euler(20, 180, 0));
    }
    // The picture is 64 rows high with the horizon in the middle, and its upper half spans 30
    // degrees: 32 + 32 * 0.364 / 0.577 = 52.2.
    static constexpr int kSunRow = 52;  // 32 + 32 * tan 20 / tan 30
};

TEST_F(SkyTest, SkyRisesFromTheHorizonToTheZenithWithTheSunWhereTheLightComesFrom) {
    const auto picture = Draw();
    // Column 10 is well to the side of the sun at column 32, so its glare does not disturb the
    // gradient.
    const Color top = picture->GetPixel(10, 63), horizon = picture->GetPixel(10, 32),
                bottom = picture->GetPixel(10, 0);
    EXPECT_NEAR(horizon.r, camera->skyHorizonColor.r, 0.06f);
    EXPECT_NEAR(horizon.b, camera->skyHorizonColor.b, 0.06f);
    EXPECT_LT(top.r, horizon.r - 0.2f) << "deeper blue overhead";
    EXPECT_GT(top.b, top.r + 0.2f);
    EXPECT_NEAR(bottom.g, camera->skyGroundColor.g, 0.03f);
    EXPECT_THAT(picture->GetPixel(32, kSunRow), NearColor(Color::white()));
    EXPECT_LT(picture->GetPixel(32, kSunRow - 12).r, 0.9f) << "a disc, not a band";
    EXPECT_EQ(renderer->stats().drawCalls, 2) << "the sky, then the colour grading";
}

TEST_F(SkyTest, WithoutADirectionalLightThereIsNoSunAndGeometryHidesTheSky) {
    scene->FindObjectOfType<Light>()->SetEnabled(false);
    // The cube reaches from y = 0 to 1 with its face 4.5 m away, filling rows 32 to about 44. The
    // sun's row 52 stays open to the sky.
    AddCube({0, 0.5f, 0}, Color::red(), Mesh::Cube(),
            Material::Create(Color::red(), ShadingModel::Unlit));
    const auto picture = Draw();
    EXPECT_THAT(Centre(*picture), NearColor(Color::red()));
    EXPECT_LT(picture->GetPixel(32, kSunRow).r, 0.9f);
}

// A cube's distance and the camera's settings, with the share of fog expected in its colour.
struct FogCase {
    const char* name;
    float distance;  // metres from the camera to the cube's face
    float farClip;
    bool fog;
    float towardsFog;  // 0: the cube's own red, 1: the fog's colour
};

void PrintTo(const FogCase& c, std::ostream* out) {
    *out << c.name;
}

// The parameter interface is added beside the existing fixture, so the cases reuse its scene and
// camera.
class FogTest : public RenderTest, public ::testing::WithParamInterface<FogCase> {};

TEST_P(FogTest, SurfacesFadeIntoTheFogAsTheyNearTheFarClipPlane) {
    const FogCase& c = GetParam();
    camera->fog = c.fog;
    camera->fogColor = Color(0.2f, 0.6f, 0.9f, 1);
    camera->SetFarClipPlane(c.farClip);
    // Scaled with distance, the cube fills the same part of the picture.
    const float size = c.distance / 5;
    // The camera is at z = -5. For a distance of 55 the size is 11 and the centre 55.5, so the
    // face is at z = 50, 55 m from the camera.
    MeshRenderer& cube = AddCube({0, 0, c.distance + size / 2 - 5}, Color::red(), Mesh::Cube(),
                                 Material::Create(Color::red(), ShadingModel::Unlit));
    cube.transform().SetLocalScale(Vector3::one() * size);
    const Color seen = Centre(*Draw());
    // A straight blend: at 0.75, red falls from 1 to 0.4 and blue rises from 0 to 0.675.
    const Color expected = Color::red() + (camera->fogColor - Color::red()) * c.towardsFog;
    EXPECT_NEAR(seen.r, expected.r, 0.08f);
    EXPECT_NEAR(seen.b, expected.b, 0.08f);
}

// 99 m means full fog with a far plane at 100 and none with one at 1000, so the fade has to be
// tied to the far plane and not to fixed metres.
INSTANTIATE_TEST_SUITE_P(Distances, FogTest,
                         ::testing::Values(FogCase{"NearIsClear", 8, 100, true, 0},
                                           FogCase{"AtTheFarPlaneAllFog", 99, 100, true, 1},
                                           FogCase{"HalfWay", 55, 100, true, 0.75f},
                                           FogCase{"LongerDrawDistanceClearsIt", 99, 1000, true, 0},
                                           FogCase{"FogOff", 99, 100, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A street in the afternoon sun: asphalt between concrete pavements, grass on the left, brick
// houses with windows on both sides, a red van casting its shadow, the sky and the fog of a
// 300 m draw distance.
class StreetPictureTest : public ::testing::Test {
  protected:
    // The rectangles in the test below are in pixels of this size and must be measured again if
    // it, the camera or the street changes.
    static constexpr int kWidth = 480, kHeight = 270;

    void SetUp() override {
        std::string error;
        OffscreenContext* context = SharedContext(error);
        ASSERT_NE(context, nullptr) << error;
        // The renderer creates its GL objects in whichever context is current, so this has to come
        // before AddSystem.
        context->MakeCurrent();
        TimeState::Get().Reset();
        // Quality is a global setting, so TearDown puts level 1 back for the tests that follow.
        QualitySettings::SetQualityLevel(2);
        renderer = &scene.AddSystem<RenderSystem>(kWidth, kHeight);
        ASSERT_TRUE(renderer->usable());
        renderer->ambientLight = Color(0.38f, 0.4f, 0.45f, 1);
        scene.SetRendering(true);
        GameObject& eye = scene.CreateObject("Camera");
        eye.transform().SetPosition({-1, 1.7f, -12});
        eye.transform().SetRotation(Quaternion::Euler(6, 8, 0));
        camera = &eye.AddComponent<Camera>();
        camera->clearFlags = CameraClear::Sky;
        camera->fog = true;
        camera->SetFarClipPlane(300);
        GameObject& sun = scene.CreateObject("Sun");
        // The light travels downwards, to the left and away from the camera, so the van's shadow
        // falls on the road beside and behind it.
        sun.transform().SetRotation(Quaternion::Euler(40, -40, 0));
        Light& light = sun.AddComponent<Light>();
        light.color = Color(1.0f, 0.95f, 0.85f, 1);
        // The repeats keep a tile at 4 m: 10 / 2.5 across the road and 200 / 50 along it.
        // Pavements and lawn use the same scale.
        asphalt = Surface(ProceduralTextures::Asphalt(), {2.5f, 50});
        Block("Road", {0, -0.05f, 90}, {10, 0.1f, 200}, asphalt);
        auto pavement = Surface(ProceduralTextures::Concrete(), {0.75f, 50});
        Block("Pavement", {-6.5f, 0.05f, 90}, {3, 0.1f, 200}, pavement);
        Block("Pavement", {6.5f, 0.05f, 90}, {3, 0.1f, 200}, pavement);
        Block("Lawn", {-14, 0.02f, 20}, {12, 0.04f, 40},
              Surface(ProceduralTextures::Grass(), {3, 10}));
        // On a house's 20 m side, 18 m high, a tile is 6 m both ways.
        auto brick = Surface(ProceduralTextures::BrickWindows(), {20.0f / 6, 3});
        // Houses are 20 m long and 24 m apart, leaving gaps of 4 m. The left row begins at z = 42,
        // just past the end of the lawn at 40.
        for (int i = 0; i < 8; ++i) {
            Block("House", {14, 9, 12.0f + i * 24}, {12, 18, 20}, brick);
            Block("House", {-14, 9, 52.0f + i * 24}, {12, 18, 20}, brick);
        }
        Block("Van", {2, 1.1f, 4}, {2, 2, 4.5f}, Material::Create(Color(0.8f, 0.1f, 0.1f, 1)));
    }
    void TearDown() override { QualitySettings::SetQualityLevel(1); }

    static std::shared_ptr<Material> Surface(std::shared_ptr<Texture> texture,
                                             const Vector2& tiles) {
        auto material = Material::Create();
        material->SetMainTexture(std::move(texture));
        material->SetMainTextureScale(tiles);
        return material;
    }
    // Scales the shared unit cube to `size` about its centre, so a block standing on the ground
    // needs a centre at half its height.
    void Block(const char* name, const Vector3& centre, const Vector3& size,
               std::shared_ptr<Material> material) {
        GameObject& block = scene.CreateObject(name);
        block.transform().SetPosition(centre);
        block.transform().SetLocalScale(size);
        block.AddComponent<MeshFilter>().sharedMesh = cube;
        block.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(material));
    }
    // The picture of the next frame, written to docs/screenshots when `save` and asked to.
    std::shared_ptr<Texture> Shoot(bool save = true) {
        // The step draws the frame, as rendering is on; the file and the returned picture both
        // come from it.
        scene.Step(1.0f / 60.0f);
        const char* write = std::getenv("SANDBOX_WRITE_SCREENSHOTS");
        // The variable is null when unset, and a string must not be built from null, so that is
        // checked first.
        if (save && write && std::string(write) == "1") {
            const std::filesystem::path folder =
                std::filesystem::path(RENDER_TEST_SOURCE_DIR) / "docs" / "screenshots";
            // Does nothing when the folder exists already.
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(renderer->SaveScreenshot((folder / "render_street.png").string()));
        }
        return renderer->ReadPixels();
    }

    // The scene holds the renderer and the camera; the pointers below just refer to them.
    Scene scene;
    RenderSystem* renderer = nullptr;
    Camera* camera = nullptr;
    std::shared_ptr<Mesh> cube = Mesh::Cube();
    std::shared_ptr<Material> asphalt;
};

// Mean colour of a rectangle, rows counted from the bottom.
Color MeanOf(const Texture& picture, int left, int bottom, int right, int top) {
    // Left and bottom are included, right and top are not, and the rectangle must not be empty: 20
    // to 100 by 240 to 260 averages 1600 pixels.
    Color sum(0, 0, 0, 0);
    for (int y = bottom; y < top; ++y) {
        for (int x = left; x < right; ++x) {
            sum = sum + picture.GetPixel(x, y);
        }
    }
    return sum * (1.0f / ((right - left) * (top - bottom)));
}

TEST_F(StreetPictureTest, TheStreetReadsAsAsphaltPavementGrassBrickAndSky) {
    const auto picture = Shoot();
    const Color sky = MeanOf(*picture, 20, 240, 100, 260);
    EXPECT_GT(sky.b, sky.r + 0.15f) << "blue sky";
    const Color road = MeanOf(*picture, 200, 20, 280, 60);
    EXPECT_GT(Luminance(road), 0.1f);
    EXPECT_LT(Luminance(road), 0.35f);
    EXPECT_NEAR(road.r, road.b, 0.05f) << "grey asphalt";
    const Color pavement = MeanOf(*picture, 450, 100, 475, 110);
    EXPECT_GT(Luminance(pavement), Luminance(road) + 0.2f) << "light concrete";
    const Color lawn = MeanOf(*picture, 10, 130, 60, 140);
    EXPECT_GT(lawn.g, 1.3f * lawn.r) << "green grass";
    // The share is taken over the whole picture: a tenth is 12960 pixels.
    const float brick =
        Share(*picture, [](const Color& c) { return c.r > 1.5f * c.g && c.r > 0.3f; });
    EXPECT_GT(brick, 0.1f) << "brick houses";
    // The camera looks down by 6 degrees and right by 8, so the road vanishes above the middle row
    // 135 and left of the middle column 240.
    const Color farRoad = MeanOf(*picture, 195, 158, 215, 162);
    EXPECT_GT(Luminance(farRoad), Luminance(road) + 0.3f) << "the far road fades into fog";
    // The van's shadow darkens the grey road behind it.
    scene.Find("Van")->GetComponent<MeshRenderer>()->castShadows = false;
    // Nothing else changes between the two pictures, so a darker pixel in the first is the
    // shadow's work. This one is not saved, which keeps the screenshot with the shadow.
    const auto unshaded = Shoot(false);
    int darkened = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Color c = picture->GetPixel(x, y);
            // Red close to blue limits the count to grey surfaces, and the margin of 0.05 leaves
            // out slight differences.
            darkened += std::abs(c.r - c.b) < 0.05f &&
                        Luminance(c) < Luminance(unshaded->GetPixel(x, y)) - 0.05f;
        }
    }
    EXPECT_GT(darkened, 40);
}

}  // namespace
}  // namespace engine::testing
