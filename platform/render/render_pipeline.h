#pragma once
// Private to the render module: the state of the render system and the steps of its frame
// (shadow map, cameras with their batches and dynamic geometry, colour grading, overlays).
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/render/gl_internal.h"
#include "platform/render/instance_batches.h"
#include "platform/render/material.h"
#include "platform/render/overlay_painter.h"
#include "platform/render/quality.h"
#include "platform/render/render_registry.h"
#include "platform/render/render_system.h"
#include "platform/render/render_target.h"
#include "platform/render/skinned_batches.h"

namespace engine {

class Camera;
class DynamicRenderer;
struct DynamicGeometry;
class Light;

// Uniform locations of a surface program (static or skinned vertices, the same shading).
struct SurfaceProgram {
    GLuint program = 0;
    GLint viewProjection, color, tint, emission, texture, textureTransform, lit, ambient;
    GLint skyLight, groundLight;
    GLint directionalCount, directionalDirection, directionalColor;
    GLint pointCount, pointPosition, pointColor;
    GLint shadowed, shadowMatrix, shadowMap;
    GLint palette, boneCount;  // skinned only
    GLint eye, fogColor, fogRange, additive;

    void Build(const char* vertexSource, const char* label);
};

// Uniform locations of the sky program.
struct SkyProgram {
    GLuint program = 0;
    GLint inverseViewProjection, zenith, horizon, ground, sunDirection, sunColor, sunCosine;

    void Build();
};

// Uniform locations of a shadow depth program.
struct DepthProgram {
    GLuint program = 0;
    GLint viewProjection, palette, boneCount;

    void Build(const char* vertexSource, const char* label);
};

struct RenderSystem::Impl {
    int width, height;
    bool toWindow;
    bool usable = false;
    bool reportedUnusable = false;
    Color ambient;
    SurfaceProgram surface;
    SurfaceProgram skinnedSurface;
    GLuint gradingProgram = 0;
    GLint gradingPicture = -1, gradingSaturation = -1, gradingExposure = -1;
    GLuint overlayProgram = 0;
    GLint overlayScreen = -1, overlayTexture = -1;
    DepthProgram depth;
    SkyProgram sky;
    DepthProgram skinnedDepth;
    GLuint shadowFramebuffer = 0, shadowTexture = 0;
    int shadowMapSize = 0;  // texels a side of the map made
    GLuint emptyVertexArray = 0;
    GLuint instanceBuffer = 0;
    gl::RenderTarget multisampled, picture, output;
    QualityLevel builtFor;
    int builtWidth = 0, builtHeight = 0;
    gl::TextureCache textures;
    InstanceBatcher batcher;
    SkinnedBatcher skinnedBatcher;
    std::vector<uint32_t> visibleBases;    // reused between skinned draws
    std::vector<Matrix4x4> shadowCasters;  // reused between shadow draws
    RenderRegistry registry;
    gl::GpuMesh scratch;
    std::vector<gl::Vertex> dynamicVertices;  // reused between dynamic draws
    std::vector<std::pair<int, OverlayProvider*>> overlays;
    gl::OverlayPainter painter;
    RenderStats stats;
    int64_t frame = 0;
    Material defaultMaterial;
    Material defaultDynamicMaterial;

    void Init();

    void Release();

    // A shadow map of `size` texels a side, made again when the quality level's size changes.
    void EnsureShadowMap(int size);

    // Depth of the shadow casters as the light sees them, for one camera's surroundings.
    void DrawShadowMap(const Camera& camera, const std::vector<InstanceGroup>& groups,
                       const std::vector<SkinnedGroup>& skinned, const Matrix4x4& shadowMatrix);

    // Runs GL calls that hand work to the GPU (draws, clears, the multisample resolve),
    // timing them apart from the renderer's own work: a software driver shades vertices in
    // them, and may wait there for its rasteriser.
    template <class Call>
    void Submit(Call&& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        stats.submitMilliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }

    // One instanced draw of the bound vertex array, counted.
    void DrawInstanced(GLsizei indexCount, size_t instances);

    void UploadInstances(const InstanceGroup& group);
    // Binds the mesh with these placements as its instances.
    void UploadModels(const MeshEntry& mesh, const std::vector<Matrix4x4>& models);

    void EnsureTargets();

    void SetLights(const SurfaceProgram& program);
    // The camera's sky and ground colours as the hemisphere light of its lit surfaces.
    void SetSkyLight(const SurfaceProgram& program, const Camera& camera);

    // The camera's view, fog, lights and shadow map on a surface program.
    void SetView(const SurfaceProgram& program, const Camera& camera,
                 const Matrix4x4& viewProjection, const Light* shadowLight,
                 const Matrix4x4& shadowMatrix);

    // Paints the camera's sky over its viewport, behind everything.
    void DrawSky(const Camera& camera, const Matrix4x4& viewProjection);

    void SetBlend(BlendMode blend);

    void SetMaterial(const SurfaceProgram& program, const Material& material);

    void DrawGroup(const InstanceGroup& group);

    // Draws the instances whose bounds reach into the view.
    void DrawVisible(const InstanceGroup& group, const Frustum& frustum);

    // Draws the figures of a skinned group whose spheres reach into the view (all without
    // a frustum).
    void DrawSkinned(const SkinnedGroup& group, const Frustum* frustum);

    void DrawDynamic(DynamicRenderer& renderer, const Camera& camera, DynamicGeometry& geometry);

    void DrawCamera(const Camera& camera, const std::vector<InstanceGroup>& groups,
                    const std::vector<SkinnedGroup>& skinned,
                    const std::vector<DynamicRenderer*>& dynamics, const Light* shadowLight);

    void ResolveAndGrade();

    void DrawOverlays();
    // Paints one overlay with the painter, counting its draws.
    void DrawOverlay(OverlayProvider& overlay);

    void Frame(Scene& scene);
    // One overlay alone over a cleared output.
    void Screen(OverlayProvider& screen, const Color& background);
};

}  // namespace engine
