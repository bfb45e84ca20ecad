#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

// One context per API for the whole run, made current on each use.
OffscreenContext* Context(GraphicsApi api = GraphicsApi::OpenGL33) {
    static std::unique_ptr<OffscreenContext> contexts[2];
    static bool tried[2] = {false, false};
    const int slot = api == GraphicsApi::OpenGL33 ? 0 : 1;
    if (!tried[slot]) {
        tried[slot] = true;
        std::string error;
        contexts[slot] = OffscreenContext::Create(error, api);
        if (!contexts[slot]) {
            std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
        }
    }
    if (contexts[slot]) {
        contexts[slot]->MakeCurrent();
    }
    return contexts[slot].get();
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

// Per frame, averaged over the run: the renderer's own CPU (its Render call up to the last GL
// call, less the time inside the calls that hand work to the GPU, where the software
// rasteriser shades vertices on this thread and waits for its own threads), the time inside
// those calls, and the whole Render call. The benchmark's own time is the frame with
// glFinish, which adds the rasteriser's remaining work.
struct FrameTimes {
    double ours = 0, submits = 0, render = 0;
    int frames = 0;
    void Add(const RenderStats& stats) {
        ours += stats.frameMilliseconds - stats.submitMilliseconds;
        submits += stats.submitMilliseconds;
        render += stats.frameMilliseconds;
        ++frames;
    }
};

void Report(benchmark::State& state, const RenderSystem& renderer, const FrameTimes& times) {
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
    const double frames = std::max(times.frames, 1);
    state.counters["our_cpu_ms"] = times.ours / frames;
    state.counters["in_gpu_calls_ms"] = times.submits / frames;
    state.counters["render_call_ms"] = times.render / frames;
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
    FrameTimes times;
    for (auto _ : state) {
        stage.Frame();
        times.Add(stage.renderer->stats());
    }
    Report(state, *stage.renderer, times);
}
BENCHMARK(BM_InstancedBoxes)->Unit(benchmark::kMillisecond);

// 4,000 props of 20 meshes in 2 materials each over 400 x 400 m, seen from the street with
// the sun's shadows on: a city's street furniture, instanced per mesh and material.
void BM_CityProps(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Stage stage;
    QualitySettings::SetQualityLevel(2);
    GameObject* eye = stage.scene.Find("Camera");
    eye->transform().SetPosition({0, 1.7f, -190});
    eye->transform().SetRotation(Quaternion::identity());
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (int i = 0; i < 20; ++i) {
        meshes.push_back(i % 2 ? Mesh::Cube(0.5f + i * 0.05f) : MeshShapes::Cylinder());
    }
    const std::shared_ptr<Material> materials[] = {Material::Create(Color(0.4f, 0.4f, 0.45f)),
                                                   Material::Create(Color(0.2f, 0.5f, 0.2f))};
    for (int i = 0; i < 4000; ++i) {
        GameObject& prop = stage.scene.CreateObject("Prop");
        prop.transform().SetPosition(
            {Random::Range(-200.0f, 200.0f), 0.5f, Random::Range(-200.0f, 200.0f)});
        prop.AddComponent<MeshFilter>().sharedMesh = meshes[i % 20];
        prop.AddComponent<MeshRenderer>().SetSharedMaterial(materials[(i / 20) % 2]);
    }
    stage.Frame();
    FrameTimes times;
    for (auto _ : state) {
        stage.Frame();
        times.Add(stage.renderer->stats());
    }
    Report(state, *stage.renderer, times);
    QualitySettings::SetQualityLevel(1);
}
BENCHMARK(BM_CityProps)->Unit(benchmark::kMillisecond);

// A stick figure of seven bones (hips, chest, head, two arms, two legs), each part a capsule
// bound rigidly to its bone: 637 vertices.
struct Humanoid {
    std::shared_ptr<Mesh> mesh;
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
    std::vector<BoneWeight> weights;
    for (int bone = 0; bone < 7; ++bone) {
        keep.push_back(Mesh::Capsule(0.12f, partHeights[bone], 12));
        parts.push_back(
            {keep.back().get(),
             Matrix4x4::TRS(partCentres[bone], Quaternion::identity(), Vector3::one())});
        for (size_t v = 0; v < keep.back()->vertices.size(); ++v) {
            BoneWeight weight;
            weight.bones = {bone, 0, 0, 0};
            weights.push_back(weight);
        }
    }
    figure.mesh = MeshShapes::Merge(parts);
    figure.mesh->boneWeights = std::move(weights);
    figure.mesh->MarkChanged();
    return figure;
}

// 500 figures sharing a mesh and a material, their arms and legs swinging every frame;
// argument 0 runs on OpenGL 3.3 core, 1 on OpenGL ES 3.0.
void BM_SkinnedHumanoids(benchmark::State& state) {
    const GraphicsApi api = state.range(0) == 0 ? GraphicsApi::OpenGL33 : GraphicsApi::OpenGLES30;
    if (!Context(api)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    state.SetLabel(Context(api)->version());
    Stage stage;
    const Humanoid figure = BuildHumanoid();
    auto material = Material::Create(Color(0.3f, 0.5f, 0.9f));
    std::vector<Transform*> limbs;
    for (int i = 0; i < 500; ++i) {
        GameObject& root = stage.scene.CreateObject("Humanoid");
        root.transform().SetPosition({(i % 25) * 3.0f - 37, 0, (i / 25) * 3.0f - 30});
        SkinnedMeshRenderer& skin = root.AddComponent<SkinnedMeshRenderer>();
        skin.sharedMesh = figure.mesh;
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
    FrameTimes times;
    for (auto _ : state) {
        angle += 3;
        const Quaternion swing = Quaternion::Euler(std::sin(angle * Mathf::Deg2Rad) * 30, 0, 0);
        for (Transform* limb : limbs) {
            limb->SetLocalRotation(swing);
        }
        stage.Frame();
        times.Add(stage.renderer->stats());
    }
    Report(state, *stage.renderer, times);
    state.counters["vertices_per_figure"] = static_cast<double>(figure.mesh->vertices.size());
}
BENCHMARK(BM_SkinnedHumanoids)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
BENCHMARK_MAIN();
