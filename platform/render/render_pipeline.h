#pragma once
// Private to the render module: the state of the render system and the steps of its frame
// (shadow map, cameras with their batches and dynamic geometry, colour grading, overlays).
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

namespace engine {

class Camera;
class DynamicRenderer;
struct DynamicGeometry;
class Light;

// Uniform locations of the surface program.
struct SurfaceProgram {
    GLuint program = 0;
    GLint viewProjection, color, tint, emission, texture, textureTransform, lit, ambient;
    GLint directionalCount, directionalDirection, directionalColor;
    GLint pointCount, pointPosition, pointColor;
    GLint shadowed, shadowMatrix, shadowMap;

    void Build();
};

struct RenderSystem::Impl {
    int width, height;
    bool toWindow;
    bool usable = false;
    bool reportedUnusable = false;
    Color ambient;
    SurfaceProgram surface;
    GLuint gradingProgram = 0;
    GLint gradingPicture = -1, gradingSaturation = -1, gradingExposure = -1;
    GLuint overlayProgram = 0;
    GLint overlayScreen = -1, overlayTexture = -1;
    GLuint depthProgram = 0;
    GLint depthViewProjection = -1;
    GLuint shadowFramebuffer = 0, shadowTexture = 0;
    GLuint emptyVertexArray = 0;
    GLuint instanceBuffer = 0;
    gl::RenderTarget multisampled, picture, output;
    QualityLevel builtFor;
    int builtWidth = 0, builtHeight = 0;
    gl::TextureCache textures;
    InstanceBatcher batcher;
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

    void EnsureShadowMap();

    // Depth of the shadow casters as the light sees them, for one camera's surroundings.
    void DrawShadowMap(const Camera& camera, const std::vector<InstanceGroup>& groups,
                       const Matrix4x4& shadowMatrix);

    void UploadInstances(const InstanceGroup& group);

    void EnsureTargets();

    void SetLights();

    void SetBlend(BlendMode blend);

    void SetMaterial(const Material& material);

    void DrawGroup(const InstanceGroup& group);

    // Draws the instances whose bounds reach into the view.
    void DrawVisible(const InstanceGroup& group, const Frustum& frustum);

    void DrawDynamic(DynamicRenderer& renderer, const Camera& camera, DynamicGeometry& geometry);

    void DrawCamera(const Camera& camera, const std::vector<InstanceGroup>& groups,
                    const std::vector<DynamicRenderer*>& dynamics, const Light* shadowLight);

    void ResolveAndGrade();

    void DrawOverlays();

    void Frame(Scene& scene);
};

}  // namespace engine
