#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/core.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

OffscreenContext* Context() {
    static std::string error;
    static std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(error);
    if (!context) {
        std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
    }
    return context.get();
}

// A scene with a camera looking at a field from above and a sun.
struct Stage {
    Scene scene;
    RenderSystem* renderer;
    Stage() {
        TimeState::Get().Reset();
        Random::Seed(1);
        QualitySettings::SetQualityLevel(1);
        renderer = &scene.AddSystem<RenderSystem>(kWidth, kHeight);
        scene.SetRendering(true);
        GameObject& eye = scene.CreateObject("Camera");
        eye.transform().SetPosition({0, 40, -60});
        eye.transform().LookAt(Vector3::zero());
        eye.AddComponent<Camera>();
        GameObject& sun = scene.CreateObject("Sun");
        sun.transform().SetRotation(Quaternion::Euler(50, 30, 0));
        sun.AddComponent<Light>();
    }
    void Frame() {
        scene.Step(1.0f / 60.0f);
        renderer->WaitForGpu();
    }
};

void Report(benchmark::State& state, const RenderSystem& renderer) {
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
}

void BM_InstancedBoxes(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Stage stage;
    std::shared_ptr<Mesh> box = Mesh::Cube();
    auto material = Material::Create(Color(0.8f, 0.5f, 0.2f));
    for (int i = 0; i < 2000; ++i) {
        GameObject& object = stage.scene.CreateObject("Box");
        object.transform().SetPosition({(i % 50) * 2.0f - 50, 0.5f, (i / 50) * 2.0f - 40});
        object.AddComponent<MeshFilter>().sharedMesh = box;
        object.AddComponent<MeshRenderer>().SetSharedMaterial(material);
    }
    stage.Frame();
    for (auto _ : state) {
        stage.Frame();
    }
    Report(state, *stage.renderer);
}
BENCHMARK(BM_InstancedBoxes)->Unit(benchmark::kMillisecond);

// A stick figure of seven bones (hips, chest, head, two arms, two legs), each part a capsule
// bound rigidly to its bone: about 1,100 vertices.
struct Humanoid {
    std::shared_ptr<Mesh> mesh;
    std::vector<BoneWeight> weights;
    std::vector<Vector3> boneOffsets;  // local positions under each bone's parent
    std::vector<int> parents;
};

Humanoid BuildHumanoid() {
    Humanoid figure;
    figure.boneOffsets = {{0, 1, 0},       {0, 0.3f, 0},   {0, 0.5f, 0}, {-0.3f, 0.4f, 0},
                          {0.3f, 0.4f, 0}, {-0.15f, 0, 0}, {0.15f, 0, 0}};
    figure.parents = {-1, 0, 1, 1, 1, 0, 0};
    const Vector3 partCentres[] = {{0, 1, 0},        {0, 1.45f, 0},   {0, 1.85f, 0},
                                   {-0.3f, 1.4f, 0}, {0.3f, 1.4f, 0}, {-0.15f, 0.5f, 0},
                                   {0.15f, 0.5f, 0}};
    const float partHeights[] = {0.4f, 0.6f, 0.3f, 0.7f, 0.7f, 0.9f, 0.9f};
    std::vector<MeshShapes::MeshPart> parts;
    std::vector<std::shared_ptr<Mesh>> keep;
    for (int bone = 0; bone < 7; ++bone) {
        keep.push_back(Mesh::Capsule(0.12f, partHeights[bone], 12));
        parts.push_back(
            {keep.back().get(),
             Matrix4x4::TRS(partCentres[bone], Quaternion::identity(), Vector3::one())});
        for (size_t v = 0; v < keep.back()->vertices.size(); ++v) {
            BoneWeight weight;
            weight.bones = {bone, 0, 0, 0};
            figure.weights.push_back(weight);
        }
    }
    figure.mesh = MeshShapes::Merge(parts);
    return figure;
}

void BM_SkinnedHumanoids(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Stage stage;
    const Humanoid figure = BuildHumanoid();
    auto material = Material::Create(Color(0.3f, 0.5f, 0.9f));
    std::vector<Transform*> limbs;
    for (int i = 0; i < 500; ++i) {
        GameObject& root = stage.scene.CreateObject("Humanoid");
        root.transform().SetPosition({(i % 25) * 3.0f - 37, 0, (i / 25) * 3.0f - 30});
        SkinnedMeshRenderer& skin = root.AddComponent<SkinnedMeshRenderer>();
        skin.sharedMesh = figure.mesh;
        skin.boneWeights = figure.weights;
        skin.material = material;
        std::vector<Transform*> bones;
        for (int bone = 0; bone < 7; ++bone) {
            Transform* parent =
                figure.parents[bone] < 0 ? &root.transform() : bones[figure.parents[bone]];
            Transform& t = stage.scene.CreateObject("Bone", parent).transform();
            t.SetLocalPosition(figure.boneOffsets[bone]);
            bones.push_back(&t);
            skin.bones.emplace_back(&t);
        }
        skin.BindToCurrentPose();
        limbs.push_back(bones[3]);
        limbs.push_back(bones[5]);
    }
    stage.Frame();
    float angle = 0;
    for (auto _ : state) {
        angle += 3;
        const Quaternion swing = Quaternion::Euler(std::sin(angle * Mathf::Deg2Rad) * 30, 0, 0);
        for (Transform* limb : limbs) {
            limb->SetLocalRotation(swing);
        }
        stage.Frame();
    }
    Report(state, *stage.renderer);
}
BENCHMARK(BM_SkinnedHumanoids)->Unit(benchmark::kMillisecond);

// The CPU skinning of the same 500 figures alone, without drawing.
void BM_SkinningOnly(benchmark::State& state) {
    TimeState::Get().Reset();
    Scene scene;
    const Humanoid figure = BuildHumanoid();
    std::vector<SkinnedMeshRenderer*> skins;
    for (int i = 0; i < 500; ++i) {
        GameObject& root = scene.CreateObject("Humanoid");
        SkinnedMeshRenderer& skin = root.AddComponent<SkinnedMeshRenderer>();
        skin.sharedMesh = figure.mesh;
        skin.boneWeights = figure.weights;
        std::vector<Transform*> bones;
        for (int bone = 0; bone < 7; ++bone) {
            Transform* parent =
                figure.parents[bone] < 0 ? &root.transform() : bones[figure.parents[bone]];
            Transform& t = scene.CreateObject("Bone", parent).transform();
            t.SetLocalPosition(figure.boneOffsets[bone]);
            bones.push_back(&t);
            skin.bones.emplace_back(&t);
        }
        skin.BindToCurrentPose();
        skins.push_back(&skin);
    }
    DynamicGeometry geometry;
    for (auto _ : state) {
        for (SkinnedMeshRenderer* skin : skins) {
            geometry.Clear();
            skin->BuildGeometry({}, {}, {}, geometry);
        }
        benchmark::DoNotOptimize(geometry.positions.data());
    }
    state.counters["vertices_per_figure"] = static_cast<double>(figure.mesh->vertices.size());
}
BENCHMARK(BM_SkinningOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
BENCHMARK_MAIN();
