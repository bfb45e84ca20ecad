// Skinned renderers on the GPU, on desktop OpenGL 3.3 and on OpenGL ES 3.0: where the bones
// put the vertices, instanced draws of figures that share a mesh and a material, culling and
// shadows.
#include <string>
#include <tuple>

#include "platform/render/skinned_mesh_renderer.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

// Desktop tests use the context of the other render tests. The ES context is created on the first
// request for it and kept; if that fails, later requests return null with the same reason.
OffscreenContext* ContextFor(GraphicsApi api, std::string& error) {
    if (api == GraphicsApi::OpenGL33) {
        return SharedContext(error);
    }
    static std::string reason;
    static std::unique_ptr<OffscreenContext> es =
        OffscreenContext::Create(reason, GraphicsApi::OpenGLES30);
    error = reason;
    return es.get();
}

std::string ApiName(GraphicsApi api) {
    return api == GraphicsApi::OpenGL33 ? "Gl33" : "Es30";
}

// Entry i of one array belongs to entry i of the other. Nothing is normalised or checked here, so
// the cases below can pass on sums other than 1, negative weights and bad indices.
BoneWeight Weights(std::array<int, 4> bones, std::array<float, 4> weights) {
    BoneWeight weight;
    weight.bones = bones;
    weight.weights = weights;
    return weight;
}

// A 64 x 64 picture of the origin from 5 m behind it on one API, lit along +z. A unit cube at
// the origin shows its front face at about 12 pixels a metre.
class SkinningStage {
  protected:
    static constexpr int kSize = 64;
    // The front face is 4.5 m from the camera. With the default field of view of 60 degrees the
    // picture is 2 * 4.5 * tan(30) = 5.2 m high there, and 64 / 5.2 is about 12.3.
    static constexpr float kPixelsPerMetre = 12.3f;

    // Kept apart from SetUp because the two fixtures below read the API from parameters of
    // different types.
    void Start(GraphicsApi api) {
        std::string error;
        OffscreenContext* context = ContextFor(api, error);
        ASSERT_NE(context, nullptr) << "no OpenGL context: " << error;
        context->MakeCurrent();
        TimeState::Get().Reset();
        Random::Seed(1);
        QualitySettings::SetQualityLevel(1);
        scene = std::make_unique<Scene>();
        renderer = &scene->AddSystem<RenderSystem>(kSize, kSize);
        ASSERT_TRUE(renderer->usable());
        scene->SetRendering(true);
        GameObject& eye = scene->CreateObject("Camera");
        eye.transform().SetPosition({0, 0, -5});
        eye.AddComponent<Camera>().backgroundColor = Color::black();
        sun = &scene->CreateObject("Sun").AddComponent<Light>();
    }
    void Stop() {
        // The scene goes before the errors are counted, so an error logged while it is torn down
        // fails the test as well.
        scene.reset();
        // The shadow test raises the level, which would otherwise carry over into later tests.
        QualitySettings::SetQualityLevel(1);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }

    // A unit cube at `position` skinned to two bones, "Hips" at its origin and "Chest" 0.5 m
    // above, every vertex weighted by `weight`.
    SkinnedMeshRenderer& Figure(const Vector3& position, const BoneWeight& weight,
                                std::shared_ptr<Material> material = nullptr) {
        GameObject& body = scene->CreateObject("Body");
        body.transform().SetPosition(position);
        SkinnedMeshRenderer& skin = body.AddComponent<SkinnedMeshRenderer>();
        skin.sharedMesh = Mesh::Cube();
        // The weights are written into the mesh itself, so this relies on Mesh::Cube() returning a
        // new mesh for each call.
        skin.sharedMesh->boneWeights.assign(skin.sharedMesh->vertices.size(), weight);
        skin.material = material ? material : Material::Create(Color::red(), ShadingModel::Unlit);
        Transform& hips = scene->CreateObject("Hips", &body.transform()).transform();
        Transform& chest = scene->CreateObject("Chest", &hips).transform();
        chest.SetLocalPosition({0, 0.5f, 0});
        skin.bones = {&hips, &chest};
        // Has to come after the bones are placed: vertices later move by how far their bones have
        // left this pose. A chest bound at x = 0 and then moved to x = 2 takes its vertices 2 m
        // right.
        skin.BindToCurrentPose();
        return skin;
    }
    // Index 1 follows from the order in which Figure lists the bones.
    static Transform& Chest(SkinnedMeshRenderer& skin) { return *skin.bones[1]; }

    std::shared_ptr<Texture> Draw() {
        scene->Step(1.0f / 60.0f);
        return renderer->ReadPixels();
    }
    // The pixel `right` and `up` metres from the picture's centre, at the cube's front face.
    static Color At(const Texture& picture, float right, float up = 0) {
        // The cast drops the fraction: 1.5 m is 18.45 pixels, so column 50, and -1.5 m is column
        // 14.
        return picture.GetPixel(kSize / 2 + static_cast<int>(right * kPixelsPerMetre),
                                kSize / 2 + static_cast<int>(up * kPixelsPerMetre));
    }

    // Captures from the fixture's construction on, so errors during Start count in Stop too.
    LogCapture log;
    std::unique_ptr<Scene> scene;
    RenderSystem* renderer = nullptr;
    Light* sun = nullptr;
};

class SkinningTest : public SkinningStage, public ::testing::TestWithParam<GraphicsApi> {
  protected:
    void SetUp() override { Start(GetParam()); }
    void TearDown() override { Stop(); }
};

INSTANTIATE_TEST_SUITE_P(Apis, SkinningTest,
                         ::testing::Values(GraphicsApi::OpenGL33, GraphicsApi::OpenGLES30),
                         [](const auto& info) { return ApiName(info.param); });

struct BendCase {
    const char* name;
    BoneWeight weight;
    // When false, the test empties the mesh's weight list, and `weight` has no effect.
    bool meshHasWeights;
    bool chestDestroyed;
    float expectedShift;  // metres right, once the chest moved 2 m right
};

class BendTest : public SkinningStage,
                 public ::testing::TestWithParam<std::tuple<GraphicsApi, BendCase>> {
  protected:
    void SetUp() override { Start(std::get<0>(GetParam())); }
    void TearDown() override { Stop(); }
};

TEST_P(BendTest, VerticesGoWhereTheirWeightedBonesTakeThem) {
    const BendCase& bend = std::get<1>(GetParam());
    SkinnedMeshRenderer& skin = Figure(Vector3::zero(), bend.weight);
    if (!bend.meshHasWeights) {
        skin.sharedMesh->boneWeights.clear();
        skin.sharedMesh->MarkChanged();
    }
    EXPECT_THAT(At(*Draw(), 0), NearColor(Color::red())) << "the bind pose shows the mesh as is";
    // The height stays at 0.5, so the vertices move sideways only.
    Chest(skin).SetLocalPosition({2, 0.5f, 0});
    if (bend.chestDestroyed) {
        scene->Destroy(Chest(skin).gameObject());
        // Gives the destroyed chest a whole frame to go before the picture that is checked.
        Draw();
    }
    const auto picture = Draw();
    EXPECT_THAT(At(*picture, bend.expectedShift), NearColor(Color::red()));
    // The cube reaches 0.5 m to each side, so once it has moved 1 m or more it no longer covers
    // the centre. In the rigid cases the check above already looks at the centre.
    if (bend.expectedShift >= 1.0f) {
        EXPECT_THAT(At(*picture, 0), NearColor(Color::black()));
    }
}

// The hips stay at 0 and the chest goes to 2, so the shift is the weighted mean of the two: half
// on each gives 1. Weights of 2 and 2 are scaled to a half each and give 1 again; with -3 dropped,
// the chest alone counts and gives 2. Index 5 is outside the list of two bones, so the cube stays
// with its body.
const BendCase kBends[] = {
    {"OnTheMovedBone", Weights({1, 0, 0, 0}, {1, 0, 0, 0}), true, false, 2.0f},
    {"HalfOnEach", Weights({0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}), true, false, 1.0f},
    {"WeightsNormalised", Weights({0, 1, 0, 0}, {2, 2, 0, 0}), true, false, 1.0f},
    {"NegativeWeightIgnored", Weights({1, 0, 0, 0}, {1, -3, 0, 0}), true, false, 2.0f},
    {"BoneOutsideTheListRigid", Weights({5, 0, 0, 0}, {1, 0, 0, 0}), true, false, 0.0f},
    {"NoWeightsRigid", Weights({1, 0, 0, 0}, {1, 0, 0, 0}), false, false, 0.0f},
    {"GoneBoneRigid", Weights({1, 0, 0, 0}, {1, 0, 0, 0}), true, true, 0.0f},
};

INSTANTIATE_TEST_SUITE_P(Cases, BendTest,
                         ::testing::Combine(::testing::Values(GraphicsApi::OpenGL33,
                                                              GraphicsApi::OpenGLES30),
                                            ::testing::ValuesIn(kBends)),
                         [](const auto& info) {
                             // Joins both parts so that names stay unique across the two APIs, as
                             // in Gl33HalfOnEach and Es30HalfOnEach.
                             return ApiName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

TEST_P(SkinningTest, FiguresSharingAMeshAndMaterialAreOneDrawEachWithItsOwnBones) {
    auto red = Material::Create(Color::red(), ShadingModel::Unlit);
    auto mesh = Mesh::Cube();
    mesh->boneWeights.assign(mesh->vertices.size(), Weights({1, 0, 0, 0}, {1, 0, 0, 0}));
    std::vector<SkinnedMeshRenderer*> figures;
    for (int i = 0; i < 30; ++i) {
        // Two side by side in front, the others in a row far behind.
        const Vector3 at = i < 2 ? Vector3(-1.5f + i * 3.0f, 0, 0) : Vector3(0, 0, 40.0f + i);
        figures.push_back(&Figure(at, {}, red));
        // Set after Figure returns, because Figure writes its own weights into the cube it makes.
        // One mesh and one material for all is what lets the figures share a draw.
        figures.back()->sharedMesh = mesh;
    }
    Chest(*figures[0]).SetLocalPosition({0, 1.5f, 0});  // the left figure rises 1 m
    auto picture = Draw();
    EXPECT_EQ(renderer->stats().drawCalls, 3)
        << "the figures into the shadow map and the picture, then the colour grading";
    EXPECT_THAT(At(*picture, -1.5f, 1.0f), NearColor(Color::red()));
    // The risen cube spans 0.5 to 1.5 m, so its old place is empty, while the right figure in the
    // same draw has not moved.
    EXPECT_THAT(At(*picture, -1.5f, 0.0f), NearColor(Color::black()));
    EXPECT_THAT(At(*picture, 1.5f, 0.0f), NearColor(Color::red()));

    // Splits the 30 figures into batches of 28, 1 and 1: the shared pair of mesh and material, the
    // green one and the one with another mesh.
    figures[5]->material = Material::Create(Color::green(), ShadingModel::Unlit);
    figures[7]->sharedMesh = Mesh::Cube();  // weightless: drawn rigidly, in a batch of its own
    picture = Draw();
    EXPECT_EQ(renderer->stats().drawCalls, 7) << "three batches twice, and the grading";
}

TEST_P(SkinningTest, AFigureIsDrawnWhereItsBonesAreEvenFarFromItsObject) {
    SkinnedMeshRenderer& skin = Figure({100, 0, 0}, Weights({1, 0, 0, 0}, {1, 0, 0, 0}));
    // The chest was bound at x = 100 and goes to world x = 0, which carries the cube 100 m back
    // into view. Culling by the object's own position would drop it.
    Chest(skin).SetPosition({0, 0.5f, 0});
    EXPECT_THAT(At(*Draw(), 0), NearColor(Color::red()));
    skin.SetEnabled(false);
    EXPECT_THAT(At(*Draw(), 0), NearColor(Color::black()));
    EXPECT_EQ(renderer->stats().drawCalls, 1) << "only the colour grading";
}

TEST_P(SkinningTest, SkinnedFiguresCastShadowsWhereTheirBonesAre) {
    QualitySettings::SetQualityLevel(2);
    // The light now moves tan(20) = 0.36 m right for each metre of depth.
    sun->transform().SetRotation(Quaternion::Euler(0, 20, 0));  // from the left, into +z
    GameObject& wall = scene->CreateObject("Wall");
    wall.transform().SetPosition({0, 0, 3});
    wall.transform().SetLocalScale({20, 20, 0.1f});
    wall.AddComponent<MeshFilter>().sharedMesh = Mesh::Cube();
    wall.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create(Color::white()));
    // The object stays at x = -3 while its chest goes to 0. A shadow cast from the object's place
    // would fall left of the centre and miss the pixel that is read.
    SkinnedMeshRenderer& skin = Figure({-3, 0, 0}, Weights({1, 0, 0, 0}, {1, 0, 0, 0}));
    Chest(skin).SetPosition({0, 0.5f, 0});
    // The cube's shadow falls about 1.3 m right of it on the wall, 8 m from the camera.
    auto shadowSpot = [&] { return Draw()->GetPixel(kSize / 2 + 10, kSize / 2); };
    // Ten pixels right of the centre is clear of the cube itself, which ends about 6 pixels out,
    // so the pixel shows the wall.
    const Color shadowed = shadowSpot();
    // The only change between the two pictures, so the difference in brightness comes from the
    // figure's shadow.
    skin.castShadows = false;
    const Color lit = shadowSpot();
    EXPECT_GT(lit.r, 0.7f);
    EXPECT_LT(shadowed.r, 0.4f);
}

}  // namespace
}  // namespace engine::testing
