/*
 * Draws a scene through OpenGL into an off-screen picture, then grades it into the window or the
 * output target and paints the overlays on top. Frame groups the renderers once; DrawCamera then
 * reuses the groups for each camera, first filling a shadow map if a light casts shadows, then
 * drawing opaque and transparent surfaces in two passes. The methods share GL state, one instance
 * buffer and the scratch lists for culling, so an upload has to be drawn before the next one, and
 * a program has to be in use before its uniforms are set.
 */
#include "platform/render/render_pipeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/color_grading.h"
#include "platform/render/dynamic_renderer.h"
#include "platform/render/light.h"
#include "platform/render/shaders.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

// Lengths of the light arrays that SetLights uploads. It sends them whole, with zeros after the
// lights in use, so a change here needs shader arrays of the same length.
constexpr int kMaxDirectional = 4;
constexpr int kMaxPoint = 8;
// Metres of the shadow map's depth along the light, round the square it covers.
constexpr float kShadowDepth = 200.0f;

// World to the shadow map's clip space for a light shining along `direction`, covering a
// square of `distance` metres a side centred `centre`.
Matrix4x4 ShadowMatrix(const Vector3& direction, const Vector3& centre, float distance) {
    // LookRotation needs an up vector that isn't parallel to the direction. Within about 8 degrees
    // of vertical (the cosine of 8.1 degrees is 0.99) world up gets too close, so forward takes
    // its place.
    const Vector3 up = std::abs(direction.y) > 0.99f ? Vector3::forward() : Vector3::up();
    // The eye sits half the depth behind the centre, so casters up to 100 m towards the light
    // still fit in front of it.
    const Vector3 eye = centre - direction * (kShadowDepth * 0.5f);
    const Matrix4x4 view =
        Matrix4x4::TRS(eye, Quaternion::LookRotation(direction, up), Vector3::one()).inverse();
    Matrix4x4 ortho = Matrix4x4::identity();
    // Maps the light's box to -1..1. With a distance of 60, x = 30 gives 1; depth 0 gives -1, 100
    // (the centre) gives 0 and 200 gives 1. There is no perspective, as the light's rays are
    // parallel.
    ortho(0, 0) = 2.0f / distance;
    ortho(1, 1) = 2.0f / distance;
    ortho(2, 2) = 2.0f / kShadowDepth;
    ortho(2, 3) = -1.0f;
    return ortho * view;
}

// The directional light that casts shadows: the brightest (the first of equals).
const Light* BrightestDirectional(const std::vector<Light*>& lights) {
    const Light* brightest = nullptr;
    for (const Light* light : lights) {
        // The strict comparison keeps the first of equally bright lights, which matches the stable
        // sort in SetLights: for finite intensities the light chosen here is also entry 0 of the
        // directional arrays.
        if (light->lightType == LightType::Directional &&
            (!brightest || light->intensity > brightest->intensity)) {
            brightest = light;
        }
    }
    return brightest;
}

// Texture unit of the bone palette, apart from unit 0 (colour texture) and unit 1 (shadow map).
// Frame binds the palette here once, and it stays bound for the shadow and surface draws of all
// cameras.
constexpr GLint kPaletteUnit = 2;

// The items whose bounding spheres (one an item) reach into the frustum and are no wider than
// `maxRadius`, into `inside`.
template <class Item>
void KeepInside(const Frustum& frustum, const std::vector<Vector4>& spheres,
                const std::vector<Item>& items, std::vector<Item>& inside,
                float maxRadius = std::numeric_limits<float>::infinity()) {
    inside.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        // An item and its sphere share an index, so both lists must be in the same order and of
        // the same length. The default radius of infinity lets every size through and leaves only
        // the frustum test.
        if (spheres[i].w <= maxRadius && frustum.MayContain(spheres[i])) {
            inside.push_back(items[i]);
        }
    }
}

// Reads the steady clock, which changes of the system time don't move. The result is time spent on
// the CPU; the graphics card may still be working on the commands.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

// On failure `program` stays 0, which Init checks afterwards. A uniform that a vertex shader
// doesn't have gets location -1, and GL ignores writes to it, so one method serves both the plain
// and the skinned shader.
void DepthProgram::Build(const char* vertexSource, const char* label) {
    program = gl::BuildProgram(vertexSource, shaders::kDepthFragment, label);
    if (!program) {
        return;
    }
    viewProjection = glGetUniformLocation(program, "uViewProjection");
    palette = glGetUniformLocation(program, "uPalette");
    boneCount = glGetUniformLocation(program, "uBoneCount");
    glUseProgram(program);
    // Sampler units are stored in the program object, so setting this once after linking is
    // enough.
    glUniform1i(palette, kPaletteUnit);
}

void SkyProgram::Build() {
    program = gl::BuildProgram(shaders::kFullscreenVertex, shaders::kSkyFragment, "sky");
    if (!program) {
        return;
    }
    auto at = [this](const char* name) { return glGetUniformLocation(program, name); };
    inverseViewProjection = at("uInverseViewProjection");
    zenith = at("uZenith");
    horizon = at("uHorizon");
    ground = at("uGround");
    sunDirection = at("uSunDirection");
    sunColor = at("uSunColor");
    sunCosine = at("uSunCosine");
}

// Looks up the uniforms that SetView, SetMaterial and the draw methods write later. Both surface
// programs share the fragment shader and differ in the vertex shader; locations are still asked
// for separately, because GL assigns them per linked program.
void SurfaceProgram::Build(const char* vertexSource, const char* label) {
    program = gl::BuildProgram(vertexSource, shaders::kSurfaceFragment, label);
    if (!program) {
        return;
    }
    auto at = [this](const char* name) { return glGetUniformLocation(program, name); };
    viewProjection = at("uViewProjection");
    color = at("uColor");
    tint = at("uTint");
    emission = at("uEmission");
    texture = at("uTexture");
    textureTransform = at("uTextureTransform");
    lit = at("uLit");
    ambient = at("uAmbient");
    skyLight = at("uSkyLight");
    groundLight = at("uGroundLight");
    directionalCount = at("uDirectionalCount");
    directionalDirection = at("uDirectionalDirection");
    directionalColor = at("uDirectionalColor");
    pointCount = at("uPointCount");
    pointPosition = at("uPointPosition");
    pointColor = at("uPointColor");
    shadowed = at("uShadowed");
    shadowMatrix = at("uShadowMatrix");
    shadowMap = at("uShadowMap");
    palette = at("uPalette");
    boneCount = at("uBoneCount");
    eye = at("uEye");
    fogColor = at("uFogColor");
    fogRange = at("uFogRange");
    additive = at("uAdditive");
    // The colour texture, the shadow map and the bone palette are samplers of different
    // kinds: keep them on units of their own.
    glUseProgram(program);
    glUniform1i(texture, 0);
    glUniform1i(shadowMap, 1);
    glUniform1i(palette, kPaletteUnit);
    glUniform1i(shadowed, 0);
}

// `usable` is set last, so it stays false when there is no GL context (the version string is null
// then) or when one of the seven programs fails to build. The shadow map and the render targets
// aren't made here: their sizes depend on the quality level, so they are created on demand.
void RenderSystem::Impl::Init() {
    if (!glGetString(GL_VERSION)) {
        return;
    }
    surface.Build(shaders::kSurfaceVertex, "surface");
    skinnedSurface.Build(shaders::kSkinnedVertex, "skinned surface");
    gradingProgram =
        gl::BuildProgram(shaders::kFullscreenVertex, shaders::kGradingFragment, "colour grading");
    overlayProgram =
        gl::BuildProgram(shaders::kOverlayVertex, shaders::kOverlayFragment, "overlay");
    depth.Build(shaders::kSurfaceVertex, "shadow depth");
    skinnedDepth.Build(shaders::kSkinnedVertex, "skinned shadow depth");
    sky.Build();
    if (!surface.program || !skinnedSurface.program || !gradingProgram || !overlayProgram ||
        !depth.program || !skinnedDepth.program || !sky.program) {
        return;
    }
    gradingPicture = glGetUniformLocation(gradingProgram, "uPicture");
    gradingSaturation = glGetUniformLocation(gradingProgram, "uSaturation");
    gradingExposure = glGetUniformLocation(gradingProgram, "uExposure");
    overlayScreen = glGetUniformLocation(overlayProgram, "uScreen");
    overlayTexture = glGetUniformLocation(overlayProgram, "uTexture");
    glGenVertexArrays(1, &emptyVertexArray);
    glGenBuffers(1, &instanceBuffer);
    skinnedBatcher.Init();
    defaultDynamicMaterial.shading = ShadingModel::Unlit;
    usable = true;
}

// Needs the GL context still current, since the names are deleted through it. A second call
// returns at once because `usable` is cleared at the end.
void RenderSystem::Impl::Release() {
    if (!usable) {
        return;
    }
    multisampled.Release();
    picture.Release();
    output.Release();
    textures.Release();
    batcher.Release();
    skinnedBatcher.Release();
    scratch.Release();
    painter.Release();
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteVertexArrays(1, &emptyVertexArray);
    glDeleteProgram(surface.program);
    glDeleteProgram(skinnedSurface.program);
    glDeleteProgram(gradingProgram);
    glDeleteProgram(overlayProgram);
    glDeleteProgram(depth.program);
    glDeleteProgram(skinnedDepth.program);
    glDeleteProgram(sky.program);
    // The shadow map exists only if a frame has drawn shadows, so it is deleted only when it was
    // made.
    if (shadowFramebuffer) {
        glDeleteFramebuffers(1, &shadowFramebuffer);
        glDeleteTextures(1, &shadowTexture);
    }
    // Every name is forgotten, so a later Init builds everything afresh in a new context.
    surface = skinnedSurface = SurfaceProgram();
    depth = skinnedDepth = DepthProgram();
    sky = SkyProgram();
    gradingProgram = overlayProgram = 0;
    shadowFramebuffer = shadowTexture = emptyVertexArray = instanceBuffer = 0;
    shadowMapSize = 0;
    builtWidth = builtHeight = 0;
    usable = false;
}

// Makes the depth texture and its framebuffer on first use and again when the size changes, for
// instance from 1024 to 2048 on a change of level. A call that builds leaves the shadow
// framebuffer bound, so callers bind the target they need afterwards.
void RenderSystem::Impl::EnsureShadowMap(int size) {
    if (shadowFramebuffer && shadowMapSize == size) {
        return;
    }
    if (shadowFramebuffer) {
        glDeleteFramebuffers(1, &shadowFramebuffer);
        glDeleteTextures(1, &shadowTexture);
    }
    shadowMapSize = size;
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a sample returns how the reference depth compares with the stored depth,
    // not the depth itself. Together with the linear filter this can blend neighbouring results,
    // which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has no colour attachment. Turning off its draw and read buffers keeps it
    // complete on drivers that would otherwise expect one.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

// Expects the vertex array and the instance data to be bound already, by UploadModels or the
// skinned batcher. It counts the draw call only; the callers add triangles, and the shadow pass
// leaves them out.
void RenderSystem::Impl::DrawInstanced(GLsizei indexCount, size_t instances) {
    Submit([&] {
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(instances));
    });
    ++stats.drawCalls;
}

// Renders depth from the light for this one camera. The map is centred on the camera's view, so it
// is drawn afresh for each camera and overwritten by the next. Non-opaque materials, groups with
// castShadows off and layers the camera doesn't show cast nothing.
void RenderSystem::Impl::DrawShadowMap(const Camera& camera,
                                       const std::vector<InstanceGroup>& groups,
                                       const std::vector<SkinnedGroup>& skinned,
                                       const Matrix4x4& shadowMatrix) {
    const QualityLevel& quality = QualitySettings::current();
    EnsureShadowMap(quality.shadowMapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, shadowMapSize, shadowMapSize);
    // glClear obeys the depth mask, so with the mask off the previous map would remain.
    glDepthMask(GL_TRUE);
    Submit([] { glClear(GL_DEPTH_BUFFER_BIT); });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glUseProgram(depth.program);
    glUniformMatrix4fv(depth.viewProjection, 1, GL_FALSE, shadowMatrix.data());
    // Only casters inside the light's box reach the map: the rest cost draws for nothing.
    const Frustum lightBox(shadowMatrix);
    for (const InstanceGroup& group : groups) {
        if (!group.castShadows || group.material->blend != BlendMode::Opaque ||
            !camera.cullingMask.Contains(group.layer)) {
            continue;
        }
        // The culling goes by the light's box, not the camera's frustum: an object out of the
        // camera's view can still throw a shadow into it. The quality level's radius limit also
        // drops large casters here.
        KeepInside(lightBox, group.spheres, group.models, shadowCasters,
                   quality.shadowCasterRadius);
        if (!shadowCasters.empty()) {
            UploadModels(*group.mesh, shadowCasters);
            DrawInstanced(group.mesh->gpu.indexCount, shadowCasters.size());
        }
    }
    glUseProgram(skinnedDepth.program);
    glUniformMatrix4fv(skinnedDepth.viewProjection, 1, GL_FALSE, shadowMatrix.data());
    for (const SkinnedGroup& group : skinned) {
        if (!group.castShadows || group.material->blend != BlendMode::Opaque ||
            !camera.cullingMask.Contains(group.layer)) {
            continue;
        }
        KeepInside(lightBox, group.spheres, group.paletteBases, visibleBases,
                   quality.shadowCasterRadius);
        if (!visibleBases.empty()) {
            glUniform1i(skinnedDepth.boneCount, group.boneCount);
            skinnedBatcher.Bind(group, visibleBases);
            DrawInstanced(group.mesh->gpu.indexCount, visibleBases.size());
        }
    }
    glBindVertexArray(0);
}

void RenderSystem::Impl::UploadInstances(const InstanceGroup& group) {
    UploadModels(*group.mesh, group.models);
}

// Replaces the whole content of the shared instance buffer and leaves the mesh's vertex array
// bound for the draw. As every group goes through the same buffer, the draw has to follow before
// another upload.
void RenderSystem::Impl::UploadModels(const MeshEntry& mesh, const std::vector<Matrix4x4>& models) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(Matrix4x4)),
                 models.data(), GL_STREAM_DRAW);
    glBindVertexArray(mesh.gpu.vertexArray);
}

// Rebuilds the targets only when the window size, the sample count or the resolution scale
// changes; other quality settings don't affect them.
void RenderSystem::Impl::EnsureTargets() {
    const QualityLevel& quality = QualitySettings::current();
    if (picture.framebuffer && builtWidth == width && builtHeight == height &&
        builtFor.antiAliasing == quality.antiAliasing &&
        builtFor.resolutionScale == quality.resolutionScale) {
        return;
    }
    // At a scale of 0.75, a 1920 x 1080 window gets a 1440 x 810 picture. The minimum of 1 keeps a
    // tiny or minimised window from asking for an empty texture.
    const int w = std::max(1, static_cast<int>(std::lround(width * quality.resolutionScale)));
    const int h = std::max(1, static_cast<int>(std::lround(height * quality.resolutionScale)));
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::min(quality.antiAliasing, static_cast<int>(maxSamples));
    // The last argument is true only for the target that the scene is drawn into: the picture
    // itself without multisampling, the multisampled target otherwise. The output target, which
    // takes just the graded picture and overlays, gets false.
    picture.Create(w, h, 0, samples == 0);
    if (samples > 0) {
        multisampled.Create(w, h, samples, true);
    } else {
        multisampled.Release();
    }
    if (!toWindow) {
        output.Create(width, height, 0, false);
    }
    // Stores the level as requested, not the sample count after the driver's limit. Otherwise a
    // request for 8 on a driver that allows 4 would never match, and the targets would be rebuilt
    // every frame.
    builtFor = quality;
    builtWidth = width;
    builtHeight = height;
}

// Sends the brightest lights of each kind, up to 4 directional and 8 point lights, and drops the
// dimmer rest. Brightness alone decides, not the distance to the camera. The program must be in
// use.
void RenderSystem::Impl::SetLights(const SurfaceProgram& program) {
    std::vector<const Light*> directional, point;
    for (const Light* light : registry.lights()) {
        (light->lightType == LightType::Directional ? directional : point).push_back(light);
    }
    auto brighter = [](const Light* a, const Light* b) { return a->intensity > b->intensity; };
    std::stable_sort(directional.begin(), directional.end(), brighter);
    std::stable_sort(point.begin(), point.end(), brighter);
    const int directionalCount = std::min<int>(directional.size(), kMaxDirectional);
    const int pointCount = std::min<int>(point.size(), kMaxPoint);
    float directions[kMaxDirectional * 3] = {}, directionalColors[kMaxDirectional * 3] = {};
    float positions[kMaxPoint * 4] = {}, pointColors[kMaxPoint * 3] = {};
    // Colour times intensity. A negative or non-finite intensity counts as 0, so a single bad
    // light can't spoil the lighting sum.
    auto energy = [](const Light* light, float* out) {
        const float i = std::isfinite(light->intensity) ? std::max(light->intensity, 0.0f) : 0.0f;
        out[0] = light->color.r * i;
        out[1] = light->color.g * i;
        out[2] = light->color.b * i;
    };
    for (int i = 0; i < directionalCount; ++i) {
        const Vector3 forward = directional[i]->transform().forward();
        directions[i * 3] = forward.x;
        directions[i * 3 + 1] = forward.y;
        directions[i * 3 + 2] = forward.z;
        energy(directional[i], &directionalColors[i * 3]);
    }
    for (int i = 0; i < pointCount; ++i) {
        const Vector3 at = point[i]->transform().position();
        positions[i * 4] = at.x;
        positions[i * 4 + 1] = at.y;
        positions[i * 4 + 2] = at.z;
        // A range of zero, below zero or NaN becomes 1 mm, which keeps the value sent above zero
        // and the light's reach negligible.
        positions[i * 4 + 3] = point[i]->range > 0.0f ? point[i]->range : 0.001f;
        energy(point[i], &pointColors[i * 3]);
    }
    glUniform3f(program.ambient, ambient.r, ambient.g, ambient.b);
    glUniform1i(program.directionalCount, directionalCount);
    glUniform3fv(program.directionalDirection, kMaxDirectional, directions);
    glUniform3fv(program.directionalColor, kMaxDirectional, directionalColors);
    glUniform1i(program.pointCount, pointCount);
    glUniform4fv(program.pointPosition, kMaxPoint, positions);
    glUniform3fv(program.pointColor, kMaxPoint, pointColors);
}

// Builds the light from above as the midpoint of the horizon and zenith colours, and the light
// from below from the ground colour, both scaled by the camera's strength. It applies whatever the
// camera's clear mode, even if no sky is drawn.
void RenderSystem::Impl::SetSkyLight(const SurfaceProgram& program, const Camera& camera) {
    const float strength = camera.safeSkyLight();
    const Color sky = Color::Lerp(camera.skyHorizonColor, camera.skyZenithColor, 0.5f) * strength;
    const Color ground = camera.skyGroundColor * strength;
    glUniform3f(program.skyLight, sky.r, sky.g, sky.b);
    glUniform3f(program.groundLight, ground.r, ground.g, ground.b);
}

// Blended surfaces are still tested against the depth buffer but don't write to it, so they can't
// hide what is drawn after them. Additive adds the source times its alpha to the picture; the
// other mode mixes by alpha.
void RenderSystem::Impl::SetBlend(BlendMode blend) {
    if (blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        return;
    }
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

// Sets everything that varies by material, including blend state and depth offset. `program` must
// be the one in use, because glUniform calls write to the current program.
void RenderSystem::Impl::SetMaterial(const SurfaceProgram& program, const Material& material) {
    const Color color = material.color();
    const Color tint = material.GetColor("_TintColor");
    const Color emission = material.HasProperty("_EmissionColor")
                               ? material.GetColor("_EmissionColor")
                               : Color::black();
    const Vector2 scale = material.mainTextureScale();
    const Vector2 offset = material.mainTextureOffset();
    glUniform4f(program.color, color.r, color.g, color.b, color.a);
    glUniform4f(program.tint, tint.r, tint.g, tint.b, tint.a);
    glUniform3f(program.emission, emission.r, emission.g, emission.b);
    glUniform4f(program.textureTransform, scale.x, scale.y, offset.x, offset.y);
    glUniform1i(program.lit, material.shading == ShadingModel::Lit ? 1 : 0);
    glUniform1i(program.additive, material.blend == BlendMode::Additive ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    textures.Get(material.mainTexture().get());
    glUniform1i(program.texture, 0);
    SetBlend(material.blend);
    // A positive offset pulls the surface towards the camera: 1 gives glPolygonOffset(-1, -1),
    // which lets a surface lying on another win the depth test. Negative and non-finite offsets
    // count as 0.
    const float nearer =
        std::isfinite(material.depthOffset) ? std::max(material.depthOffset, 0.0f) : 0.0f;
    if (nearer > 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-nearer, -nearer);
    } else {
        // GL keeps this state between draws, so a material without an offset has to switch off
        // what the one before it switched on.
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

// Makes the program current and sets what stays the same for a whole camera: matrices, eye, fog,
// lights and shadows. The alpha of the fog colour serves as its on/off flag. With a far plane of
// 500 and a fog start of 0.4, the fog range is 200 to 500.
void RenderSystem::Impl::SetView(const SurfaceProgram& program, const Camera& camera,
                                 const Matrix4x4& viewProjection, const Light* shadowLight,
                                 const Matrix4x4& shadowMatrix) {
    glUseProgram(program.program);
    glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, viewProjection.data());
    const Vector3 eye = camera.transform().position();
    glUniform3f(program.eye, eye.x, eye.y, eye.z);
    const Color fog = camera.fogColor;
    glUniform4f(program.fogColor, fog.r, fog.g, fog.b, camera.fog ? 1.0f : 0.0f);
    glUniform2f(program.fogRange, camera.safeFar() * camera.safeFogStart(), camera.safeFar());
    SetLights(program);
    SetSkyLight(program, camera);
    glUniform1i(program.shadowed, shadowLight ? 1 : 0);
    if (shadowLight) {
        glUniformMatrix4fv(program.shadowMatrix, 1, GL_FALSE, shadowMatrix.data());
    }
}

void RenderSystem::Impl::DrawGroup(const InstanceGroup& group) {
    SetMaterial(surface, *group.material);
    UploadInstances(group);
    DrawInstanced(group.mesh->gpu.indexCount, group.models.size());
    stats.triangles += group.mesh->gpu.indexCount / 3 * static_cast<int>(group.models.size());
}

// Counts the visible instances first, so a group wholly inside is drawn without copying its
// matrices and one wholly outside costs no draw. Only a group that straddles the frustum's edge
// gets a reduced copy, whose spheres stay empty because DrawGroup doesn't read them.
void RenderSystem::Impl::DrawVisible(const InstanceGroup& group, const Frustum& frustum) {
    size_t inside = 0;
    for (const Vector4& sphere : group.spheres) {
        inside += frustum.MayContain(sphere);
    }
    if (inside == group.models.size()) {
        DrawGroup(group);
        return;
    }
    if (inside == 0) {
        return;
    }
    InstanceGroup visible{group.mesh, group.material, group.layer, group.castShadows, {}, {}};
    for (size_t i = 0; i < group.models.size(); ++i) {
        if (frustum.MayContain(group.spheres[i])) {
            visible.models.push_back(group.models[i]);
        }
    }
    DrawGroup(visible);
}

// A null frustum draws all instances. The culled list holds palette bases in place of model
// matrices, and reuses `visibleBases`, which the shadow pass fills as well, so its content lasts
// only until the next group.
void RenderSystem::Impl::DrawSkinned(const SkinnedGroup& group, const Frustum* frustum) {
    if (frustum) {
        KeepInside(*frustum, group.spheres, group.paletteBases, visibleBases);
    } else {
        visibleBases = group.paletteBases;
    }
    if (visibleBases.empty()) {
        return;
    }
    SetMaterial(skinnedSurface, *group.material);
    glUniform1i(skinnedSurface.boneCount, group.boneCount);
    skinnedBatcher.Bind(group, visibleBases);
    DrawInstanced(group.mesh->gpu.indexCount, visibleBases.size());
    stats.triangles += group.mesh->gpu.indexCount / 3 * static_cast<int>(visibleBases.size());
}

// Lets the renderer build triangles for this camera's position and axes, then draws them as a
// single instance. Nothing is drawn if no triangles come out. `geometry` is passed in and cleared
// each time, so its memory can be reused across renderers.
void RenderSystem::Impl::DrawDynamic(DynamicRenderer& renderer, const Camera& camera,
                                     DynamicGeometry& geometry) {
    geometry.Clear();
    const Transform& eye = camera.transform();
    renderer.scene().Guarded(renderer, "BuildGeometry", [&] {
        renderer.BuildGeometry(eye.position(), eye.right(), eye.up(), geometry);
    });
    if (geometry.triangles.empty()) {
        return;
    }
    std::vector<gl::Vertex>& vertices = dynamicVertices;
    vertices.resize(geometry.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& p = geometry.positions[i];
        // The positions set the vertex count; the other lists may be shorter. Vertices past their
        // end get an up normal, zero texture coordinates and white.
        const Vector3 n = i < geometry.normals.size() ? geometry.normals[i] : Vector3::up();
        const Vector2 uv = i < geometry.uvs.size() ? geometry.uvs[i] : Vector2::zero();
        const Color c = i < geometry.colors.size() ? geometry.colors[i] : Color::white();
        vertices[i] =
            gl::Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
    }
    scratch.Upload(vertices, geometry.triangles, instanceBuffer);
    const Material* material =
        renderer.material ? renderer.material.get() : &defaultDynamicMaterial;
    SetMaterial(surface, *material);
    // The shader expects a model matrix per instance. The identity leaves the positions as they
    // are, so BuildGeometry has to deliver them in world space.
    const Matrix4x4 identity = Matrix4x4::identity();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Matrix4x4), identity.data(), GL_STREAM_DRAW);
    glBindVertexArray(scratch.vertexArray);
    DrawInstanced(scratch.indexCount, 1);
    stats.triangles += scratch.indexCount / 3;
}

// Fills the viewport with the sky before any surface is drawn. Depth is neither tested nor
// written, so all later geometry covers it, however far away.
void RenderSystem::Impl::DrawSky(const Camera& camera, const Matrix4x4& viewProjection) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // the full-screen triangle winds against the scene's front faces
    glUseProgram(sky.program);
    glUniformMatrix4fv(sky.inverseViewProjection, 1, GL_FALSE, viewProjection.inverse().data());
    auto rgb = [](GLint at, const Color& c) { glUniform3f(at, c.r, c.g, c.b); };
    rgb(sky.zenith, camera.skyZenithColor);
    rgb(sky.horizon, camera.skyHorizonColor);
    rgb(sky.ground, camera.skyGroundColor);
    // Without a directional light the sun is black and its direction is simply up. A light's
    // forward points the way it shines, so the way to the sun is the opposite; intensity is capped
    // at 1 so a strong light doesn't exceed its own colour.
    Vector3 towardsSun = Vector3::up();
    Color sunColor = Color::black();
    if (const Light* sun = BrightestDirectional(registry.lights())) {
        towardsSun = -sun->transform().forward();
        const float intensity =
            std::isfinite(sun->intensity) ? std::clamp(sun->intensity, 0.0f, 1.0f) : 0.0f;
        sunColor = sun->color * intensity;
    }
    glUniform3f(sky.sunDirection, towardsSun.x, towardsSun.y, towardsSun.z);
    rgb(sky.sunColor, sunColor);
    glUniform1f(sky.sunCosine, std::cos(camera.safeSunSize() * Mathf::Deg2Rad));
    // The triangle's corners come from the vertex number, without buffers, but core profile GL
    // still requires some vertex array to be bound for a draw.
    glBindVertexArray(emptyVertexArray);
    Submit([] { glDrawArrays(GL_TRIANGLES, 0, 3); });
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
}

void RenderSystem::Impl::DrawCamera(const Camera& camera, const std::vector<InstanceGroup>& groups,
                                    const std::vector<SkinnedGroup>& skinned,
                                    const std::vector<DynamicRenderer*>& dynamics,
                                    const Light* shadowLight) {
    // The shadow pass comes first because it switches framebuffer and viewport, which are set for
    // the picture below. With a shadow distance of 60 the covered square is centred 30 m ahead of
    // the camera.
    Matrix4x4 shadowMatrix;
    if (shadowLight) {
        const Transform& eye = camera.transform();
        const float distance = QualitySettings::current().shadowDistance;
        shadowMatrix = ShadowMatrix(shadowLight->transform().forward(),
                                    eye.position() + eye.forward() * (distance * 0.5f), distance);
        DrawShadowMap(camera, groups, skinned, shadowMatrix);
    }
    const gl::RenderTarget& target = multisampled.framebuffer ? multisampled : picture;
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    const Vector4 v = camera.viewport;
    // The viewport is given as fractions of the target: (0.5, 0, 0.5, 1) on 1440 x 810 gives x =
    // 720 and a size of 720 x 810. Width and height are at least 1, which also keeps the aspect
    // ratio below from dividing by zero.
    const int x = static_cast<int>(std::lround(std::clamp(v.x, 0.0f, 1.0f) * target.width));
    const int y = static_cast<int>(std::lround(std::clamp(v.y, 0.0f, 1.0f) * target.height));
    const int w =
        std::max(1, static_cast<int>(std::lround(std::clamp(v.z, 0.0f, 1.0f) * target.width)));
    const int h =
        std::max(1, static_cast<int>(std::lround(std::clamp(v.w, 0.0f, 1.0f) * target.height)));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor, so without it one camera would wipe the
    // pictures of the others.
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (camera.clearFlags == CameraClear::SolidColor) {
        const Color c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1.0f);
        Submit([] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
    } else if (camera.clearFlags == CameraClear::DepthOnly ||
               camera.clearFlags == CameraClear::Sky) {
        Submit([] { glClear(GL_DEPTH_BUFFER_BIT); });
    }
    glDisable(GL_SCISSOR_TEST);
    const Matrix4x4 viewProjection =
        camera.projectionMatrix(static_cast<float>(w) / h) * camera.worldToCameraMatrix();
    const Frustum frustum(viewProjection);
    if (camera.clearFlags == CameraClear::Sky) {
        DrawSky(camera, viewProjection);
    }
    // The plain program is set last so that it is the current one when the loop starts:
    // DrawVisible writes its uniforms without calling glUseProgram.
    SetView(skinnedSurface, camera, viewProjection, shadowLight, shadowMatrix);
    SetView(surface, camera, viewProjection, shadowLight, shadowMatrix);
    if (shadowLight) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    DynamicGeometry geometry;
    // Opaque surfaces go first, so their depth is complete when the blended ones are tested
    // against it and mixed over them. Each pass runs through the instanced groups, the skinned
    // groups and then the dynamic renderers.
    for (bool transparent : {false, true}) {
        glEnable(GL_CULL_FACE);
        for (const InstanceGroup& group : groups) {
            if ((group.material->blend != BlendMode::Opaque) == transparent &&
                camera.cullingMask.Contains(group.layer)) {
                DrawVisible(group, frustum);
            }
        }
        glUseProgram(skinnedSurface.program);
        for (const SkinnedGroup& group : skinned) {
            if ((group.material->blend != BlendMode::Opaque) == transparent &&
                camera.cullingMask.Contains(group.layer)) {
                DrawSkinned(group, &frustum);
            }
        }
        glUseProgram(surface.program);
        // Dynamic geometry is visible from both sides. Culling also stays off after the loop,
        // which the full-screen triangle in ResolveAndGrade depends on, since its winding would
        // count as a back face.
        glDisable(GL_CULL_FACE);
        for (DynamicRenderer* renderer : dynamics) {
            const Material* material = renderer->material.get();
            // A renderer without a material belongs to the opaque pass, where DrawDynamic gives it
            // the unlit default.
            const bool isTransparent = material && material->blend != BlendMode::Opaque;
            if (isTransparent == transparent &&
                camera.cullingMask.Contains(renderer->gameObject().layer())) {
                DrawDynamic(*renderer, camera, geometry);
            }
        }
    }
    // Turns depth writes back on and blending off, so the next camera and the next frame's clear
    // start from a known state.
    SetBlend(BlendMode::Opaque);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    ++stats.cameras;
}

// Resolves the samples into the picture if multisampling is on, then draws the picture over the
// full output size. That draw applies saturation and exposure and also does the scaling when the
// picture is smaller than the output.
void RenderSystem::Impl::ResolveAndGrade() {
    if (multisampled.framebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture.framebuffer);
        Submit([this] {
            // Source and destination rectangles are the same, as GL requires for resolving a
            // multisampled framebuffer; any scaling is left to the grading draw.
            glBlitFramebuffer(0, 0, picture.width, picture.height, 0, 0, picture.width,
                              picture.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        });
    }
    float saturation = 1.0f, exposure = 0.0f;
    // The first live grading applies.
    if (!registry.gradings().empty()) {
        const ColorGrading* grading = registry.gradings().front();
        saturation =
            std::isfinite(grading->saturation) ? std::clamp(grading->saturation, 0.0f, 2.0f) : 1.0f;
        exposure = std::isfinite(grading->postExposure)
                       ? std::clamp(grading->postExposure, -10.0f, 10.0f)
                       : 0.0f;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, toWindow ? 0 : output.framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(gradingProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture.colorTexture);
    glUniform1i(gradingPicture, 0);
    glUniform1f(gradingSaturation, saturation);
    // Exposure is in stops, so it becomes a power of two: 1 doubles the brightness, -1 halves it
    // and 0 leaves it alone.
    glUniform1f(gradingExposure, std::exp2(exposure));
    glBindVertexArray(emptyVertexArray);
    Submit([] { glDrawArrays(GL_TRIANGLES, 0, 3); });
    ++stats.drawCalls;
}

// Runs after the grading, so overlays keep their own colours and are drawn at full output
// resolution whatever the scale of the 3D picture.
void RenderSystem::Impl::DrawOverlays() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    for (const auto& [order, overlay] : overlays) {
        DrawOverlay(*overlay);
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// The provider first records into the shared painter, using the output size in pixels; Flush then
// issues the draws and returns their number for the statistics. Blending has to be set up by the
// caller.
void RenderSystem::Impl::DrawOverlay(OverlayProvider& overlay) {
    overlay.DrawOverlay(painter, width, height);
    glUseProgram(overlayProgram);
    glUniform2f(overlayScreen, static_cast<float>(width), static_cast<float>(height));
    Submit([this] { stats.drawCalls += painter.Flush(textures, overlayProgram, overlayTexture); });
}

// Shows a single overlay on a plain background without a scene, camera or grading, drawing
// straight into the final target. It sets blending, depth test and culling itself, as no camera
// pass has run before it to do so.
void RenderSystem::Impl::Screen(OverlayProvider& screen, const Color& background) {
    const auto start = std::chrono::steady_clock::now();
    stats = RenderStats();
    EnsureTargets();
    glBindFramebuffer(GL_FRAMEBUFFER, toWindow ? 0 : output.framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(background.r, background.g, background.b, 1.0f);
    Submit([] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    DrawOverlay(screen);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    stats.frameMilliseconds = MillisecondsSince(start);
}

// The order matters: targets and renderer lists are brought up to date first, cameras draw next,
// and grading and overlays finish the picture. Caches are trimmed last, when this frame's use has
// been recorded.
void RenderSystem::Impl::Frame(Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    ++frame;
    stats = RenderStats();
    EnsureTargets();
    registry.Adopt(scene);
    std::vector<Camera*> cameras = registry.cameras();
    // Cameras with a lower depth draw first and later ones go on top; equal depths keep the
    // registry's order. The sort works on a copy, so the registry's own list isn't rearranged.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const std::vector<DynamicRenderer*>& dynamics = registry.dynamicRenderers();
    const std::vector<InstanceGroup> groups =
        batcher.Group(registry.meshRenderers(), defaultMaterial, instanceBuffer, frame);
    const std::vector<SkinnedGroup>& skinned =
        skinnedBatcher.Group(registry.skinnedRenderers(), defaultMaterial, frame);
    glActiveTexture(GL_TEXTURE0 + kPaletteUnit);
    // Bound after Group, which prepares the skinned groups for this frame, and on its own unit, so
    // material textures on unit 0 don't displace it.
    glBindTexture(GL_TEXTURE_2D, skinnedBatcher.paletteTexture());
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER,
                      multisampled.framebuffer ? multisampled.framebuffer : picture.framebuffer);
    // Triangles wound clockwise on screen count as front faces, the reverse of GL's default.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glViewport(0, 0, picture.width, picture.height);
    glClearColor(0, 0, 0, 1);
    // Clears the whole target once, so parts that no camera's viewport covers are black and don't
    // show an earlier frame.
    Submit([] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
    const Light* shadowLight =
        QualitySettings::current().shadows ? BrightestDirectional(registry.lights()) : nullptr;
    for (const Camera* camera : cameras) {
        DrawCamera(*camera, groups, skinned, dynamics, shadowLight);
    }
    ResolveAndGrade();
    DrawOverlays();
    batcher.DropUnused(frame);
    skinnedBatcher.DropUnused(frame);
    textures.DropUnused(120);
    stats.frameMilliseconds = MillisecondsSince(start);
}

}  // namespace engine
