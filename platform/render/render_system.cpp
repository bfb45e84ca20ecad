#include "platform/render/render_system.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/color_grading.h"
#include "platform/render/dynamic_renderer.h"
#include "platform/render/gl_internal.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality.h"
#include "platform/render/shaders.h"

namespace engine {
namespace {

constexpr int kMaxDirectional = 4;
constexpr int kMaxPoint = 8;
// Shadows cover this many metres in front of the camera, from a map of this many texels a side.
constexpr float kShadowDistance = 60.0f;
constexpr float kShadowDepth = 200.0f;
constexpr int kShadowMapSize = 2048;

// World to the shadow map's clip space for a light shining along `direction`, covering a
// square of kShadowDistance metres centred `centre`.
Matrix4x4 ShadowMatrix(const Vector3& direction, const Vector3& centre) {
    const Vector3 up = std::abs(direction.y) > 0.99f ? Vector3::forward() : Vector3::up();
    const Vector3 eye = centre - direction * (kShadowDepth * 0.5f);
    const Matrix4x4 view =
        Matrix4x4::TRS(eye, Quaternion::LookRotation(direction, up), Vector3::one()).inverse();
    Matrix4x4 ortho = Matrix4x4::identity();
    ortho(0, 0) = 2.0f / kShadowDistance;
    ortho(1, 1) = 2.0f / kShadowDistance;
    ortho(2, 2) = 2.0f / kShadowDepth;
    ortho(2, 3) = -1.0f;
    return ortho * view;
}

// The directional light that casts shadows: the brightest (the first of equals).
const Light* BrightestDirectional(Scene& scene) {
    const Light* brightest = nullptr;
    for (const Light* light : scene.FindObjectsOfType<Light>()) {
        if (light->isActiveAndEnabled() && light->lightType == LightType::Directional &&
            (!brightest || light->intensity > brightest->intensity)) {
            brightest = light;
        }
    }
    return brightest;
}

int ClampSize(int size) {
    return std::clamp(size, 1, Texture::kMaxSize);
}

// Uniform locations of the surface program.
struct SurfaceProgram {
    GLuint program = 0;
    GLint viewProjection, color, tint, emission, texture, textureTransform, lit, ambient;
    GLint directionalCount, directionalDirection, directionalColor;
    GLint pointCount, pointPosition, pointColor;
    GLint shadowed, shadowMatrix, shadowMap;

    void Build() {
        program = gl::BuildProgram(shaders::kSurfaceVertex, shaders::kSurfaceFragment, "surface");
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
        directionalCount = at("uDirectionalCount");
        directionalDirection = at("uDirectionalDirection");
        directionalColor = at("uDirectionalColor");
        pointCount = at("uPointCount");
        pointPosition = at("uPointPosition");
        pointColor = at("uPointColor");
        shadowed = at("uShadowed");
        shadowMatrix = at("uShadowMatrix");
        shadowMap = at("uShadowMap");
        // The colour texture and the shadow map are samplers of different kinds: keep them on
        // units of their own.
        glUseProgram(program);
        glUniform1i(texture, 0);
        glUniform1i(shadowMap, 1);
        glUniform1i(shadowed, 0);
    }
};

// A colour picture with an optional depth buffer, multisampled or not.
struct Target {
    GLuint framebuffer = 0;
    GLuint colorTexture = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    int width = 0, height = 0, samples = 0;

    void Create(int w, int h, int sampleCount, bool depth) {
        Release();
        width = w;
        height = h;
        samples = sampleCount;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (samples > 0) {
            glGenRenderbuffers(1, &colorBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      colorBuffer);
        } else {
            glGenTextures(1, &colorTexture);
            glBindTexture(GL_TEXTURE_2D, colorTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   colorTexture, 0);
        }
        if (depth) {
            glGenRenderbuffers(1, &depthBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      depthBuffer);
        }
    }
    void Release() {
        if (framebuffer) {
            glDeleteFramebuffers(1, &framebuffer);
        }
        if (colorTexture) {
            glDeleteTextures(1, &colorTexture);
        }
        if (colorBuffer) {
            glDeleteRenderbuffers(1, &colorBuffer);
        }
        if (depthBuffer) {
            glDeleteRenderbuffers(1, &depthBuffer);
        }
        *this = Target();
    }
};

// The 2D quads of the overlays, batched by texture in call order.
class OverlayPainter : public Painter2D {
  public:
    struct OverlayVertex {
        float pixel[2];
        float uv[2];
        float color[4];
    };
    using Painter2D::DrawQuad;

    void DrawQuad(const Rect& pixels, const Color& color, const Texture* texture,
                  const Rect& uv) override {
        if (batches_.empty() || batches_.back().texture != texture) {
            batches_.push_back({texture, vertices_.size(), 0});
        }
        const float x0 = pixels.x, y0 = pixels.y, x1 = pixels.x + pixels.width,
                    y1 = pixels.y + pixels.height;
        const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
        const OverlayVertex corners[4] = {
            {{x0, y0}, {u0, v0}, {color.r, color.g, color.b, color.a}},
            {{x1, y0}, {u1, v0}, {color.r, color.g, color.b, color.a}},
            {{x1, y1}, {u1, v1}, {color.r, color.g, color.b, color.a}},
            {{x0, y1}, {u0, v1}, {color.r, color.g, color.b, color.a}}};
        for (int index : {0, 1, 2, 0, 2, 3}) {
            vertices_.push_back(corners[index]);
        }
        batches_.back().count += 6;
    }

    // Draws what was painted and empties the painter; returns the draw calls made.
    int Flush(gl::TextureCache& textures, GLuint program, GLint textureUniform) {
        if (vertices_.empty()) {
            return 0;
        }
        if (!vertexArray_) {
            glGenVertexArrays(1, &vertexArray_);
            glGenBuffers(1, &buffer_);
            glBindVertexArray(vertexArray_);
            glBindBuffer(GL_ARRAY_BUFFER, buffer_);
            const GLsizei stride = sizeof(OverlayVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
        }
        glUseProgram(program);
        glBindVertexArray(vertexArray_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(vertices_.size() * sizeof(OverlayVertex)),
                     vertices_.data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(textureUniform, 0);
        for (const Batch& batch : batches_) {
            textures.Get(batch.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), batch.count);
        }
        const int calls = static_cast<int>(batches_.size());
        vertices_.clear();
        batches_.clear();
        return calls;
    }

    void Release() {
        if (vertexArray_) {
            glDeleteVertexArrays(1, &vertexArray_);
            glDeleteBuffers(1, &buffer_);
        }
        vertexArray_ = buffer_ = 0;
    }

  private:
    struct Batch {
        const Texture* texture;
        size_t first;
        GLsizei count;
    };
    std::vector<OverlayVertex> vertices_;
    std::vector<Batch> batches_;
    GLuint vertexArray_ = 0, buffer_ = 0;
};

struct MeshEntry {
    std::weak_ptr<Mesh> source;
    gl::GpuMesh gpu;
    int64_t lastUsed = 0;
};

// Renderers sharing a mesh, a material and a layer, drawn as one instanced call.
struct InstanceGroup {
    const MeshEntry* mesh;
    const Material* material;
    int layer;
    bool castShadows;
    std::vector<Matrix4x4> models;
    std::vector<Vector4> spheres;  // per instance: world centre and radius of its bounds
};

// The six planes of a view-projection's frustum (normals pointing in, not normalised).
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& viewProjection) {
        const Vector4 x = viewProjection.GetRow(0), y = viewProjection.GetRow(1),
                      z = viewProjection.GetRow(2), w = viewProjection.GetRow(3);
        planes[0] = w + x;
        planes[1] = w - x;
        planes[2] = w + y;
        planes[3] = w - y;
        planes[4] = w + z;
        planes[5] = w - z;
    }
    bool MayContain(const Vector4& sphere) const {
        for (const Vector4& p : planes) {
            const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (p.x * sphere.x + p.y * sphere.y + p.z * sphere.z + p.w < -sphere.w * length) {
                return false;
            }
        }
        return true;
    }
};

// World bounding sphere of a mesh's bounds under a placement. A mesh whose bounds were never
// computed (a zero box) gets an endless sphere, so it is never culled by mistake.
Vector4 BoundingSphere(const Bounds& local, const Matrix4x4& model) {
    if (local.extents == Vector3::zero()) {
        return Vector4(0, 0, 0, std::numeric_limits<float>::infinity());
    }
    const Vector3 centre = model.MultiplyPoint3x4(local.center);
    float scale = 0.0f;
    for (int column = 0; column < 3; ++column) {
        const Vector4 axis = model.GetColumn(column);
        scale = std::max(scale, std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z));
    }
    return Vector4(centre.x, centre.y, centre.z, local.extents.magnitude() * scale);
}

}  // namespace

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
    Target multisampled, picture, output;
    QualityLevel builtFor;
    int builtWidth = 0, builtHeight = 0;
    gl::TextureCache textures;
    std::unordered_map<const Mesh*, MeshEntry> meshes;
    gl::GpuMesh scratch;
    std::vector<gl::Vertex> dynamicVertices;  // reused between dynamic draws
    std::vector<std::pair<int, OverlayProvider*>> overlays;
    OverlayPainter painter;
    RenderStats stats;
    int64_t frame = 0;
    Material defaultMaterial;
    Material defaultDynamicMaterial;

    void Init() {
        if (!glGetString(GL_VERSION)) {
            return;
        }
        surface.Build();
        gradingProgram = gl::BuildProgram(shaders::kFullscreenVertex, shaders::kGradingFragment,
                                          "colour grading");
        overlayProgram =
            gl::BuildProgram(shaders::kOverlayVertex, shaders::kOverlayFragment, "overlay");
        depthProgram =
            gl::BuildProgram(shaders::kSurfaceVertex, shaders::kDepthFragment, "shadow depth");
        if (!surface.program || !gradingProgram || !overlayProgram || !depthProgram) {
            return;
        }
        depthViewProjection = glGetUniformLocation(depthProgram, "uViewProjection");
        gradingPicture = glGetUniformLocation(gradingProgram, "uPicture");
        gradingSaturation = glGetUniformLocation(gradingProgram, "uSaturation");
        gradingExposure = glGetUniformLocation(gradingProgram, "uExposure");
        overlayScreen = glGetUniformLocation(overlayProgram, "uScreen");
        overlayTexture = glGetUniformLocation(overlayProgram, "uTexture");
        glGenVertexArrays(1, &emptyVertexArray);
        glGenBuffers(1, &instanceBuffer);
        defaultDynamicMaterial.shading = ShadingModel::Unlit;
        usable = true;
    }

    void Release() {
        if (!usable) {
            return;
        }
        multisampled.Release();
        picture.Release();
        output.Release();
        textures.Release();
        for (auto& [key, entry] : meshes) {
            entry.gpu.Release();
        }
        scratch.Release();
        painter.Release();
        glDeleteBuffers(1, &instanceBuffer);
        glDeleteVertexArrays(1, &emptyVertexArray);
        glDeleteProgram(surface.program);
        glDeleteProgram(gradingProgram);
        glDeleteProgram(overlayProgram);
        glDeleteProgram(depthProgram);
        if (shadowFramebuffer) {
            glDeleteFramebuffers(1, &shadowFramebuffer);
            glDeleteTextures(1, &shadowTexture);
        }
    }

    void EnsureShadowMap() {
        if (shadowFramebuffer) {
            return;
        }
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture,
                               0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }

    // Depth of the shadow casters as the light sees them, for one camera's surroundings.
    void DrawShadowMap(const Camera& camera, const std::vector<InstanceGroup>& groups,
                       const Matrix4x4& shadowMatrix) {
        EnsureShadowMap();
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glUseProgram(depthProgram);
        glUniformMatrix4fv(depthViewProjection, 1, GL_FALSE, shadowMatrix.data());
        for (const InstanceGroup& group : groups) {
            if (group.castShadows && group.material->blend == BlendMode::Opaque &&
                camera.cullingMask.Contains(group.layer)) {
                UploadInstances(group);
                glDrawElementsInstanced(GL_TRIANGLES, group.mesh->gpu.indexCount, GL_UNSIGNED_INT,
                                        nullptr, static_cast<GLsizei>(group.models.size()));
                ++stats.drawCalls;
            }
        }
        glBindVertexArray(0);
    }

    void UploadInstances(const InstanceGroup& group) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(group.models.size() * sizeof(Matrix4x4)),
                     group.models.data(), GL_STREAM_DRAW);
        glBindVertexArray(group.mesh->gpu.vertexArray);
    }

    void EnsureTargets() {
        const QualityLevel& quality = QualitySettings::current();
        if (picture.framebuffer && builtWidth == width && builtHeight == height &&
            builtFor.antiAliasing == quality.antiAliasing &&
            builtFor.resolutionScale == quality.resolutionScale) {
            return;
        }
        const int w = std::max(1, static_cast<int>(std::lround(width * quality.resolutionScale)));
        const int h = std::max(1, static_cast<int>(std::lround(height * quality.resolutionScale)));
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const int samples = std::min(quality.antiAliasing, static_cast<int>(maxSamples));
        picture.Create(w, h, 0, samples == 0);
        if (samples > 0) {
            multisampled.Create(w, h, samples, true);
        } else {
            multisampled.Release();
        }
        if (!toWindow) {
            output.Create(width, height, 0, false);
        }
        builtFor = quality;
        builtWidth = width;
        builtHeight = height;
    }

    MeshEntry* Upload(const std::shared_ptr<Mesh>& mesh) {
        MeshEntry& entry = meshes[mesh.get()];
        const bool stale = entry.source.lock() != mesh;
        if (stale || entry.gpu.version != mesh->version()) {
            entry.source = mesh;
            entry.gpu.Upload(gl::VerticesOf(*mesh), mesh->triangles, instanceBuffer);
            entry.gpu.version = mesh->version();
        }
        entry.lastUsed = frame;
        return &entry;
    }

    void DropUnusedMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired() || frame - it->second.lastUsed > 120) {
                it->second.gpu.Release();
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::vector<InstanceGroup> GroupRenderers(Scene& scene) {
        std::map<std::tuple<const void*, const void*, int, bool>, size_t> index;
        std::vector<InstanceGroup> groups;
        for (MeshRenderer* renderer : scene.FindObjectsOfType<MeshRenderer>()) {
            if (!renderer->isActiveAndEnabled()) {
                continue;
            }
            const MeshFilter* filter = renderer->gameObject().GetComponent<MeshFilter>();
            if (!filter || !filter->sharedMesh || filter->sharedMesh->triangles.empty()) {
                continue;
            }
            const MeshEntry* mesh = Upload(filter->sharedMesh);
            const Material* material = renderer->sharedMaterial();
            if (!material) {
                material = &defaultMaterial;
            }
            const int layer = renderer->gameObject().layer();
            const bool casts = renderer->castShadows;
            auto key = std::make_tuple(static_cast<const void*>(mesh),
                                       static_cast<const void*>(material), layer, casts);
            auto [it, added] = index.emplace(key, groups.size());
            if (added) {
                groups.push_back({mesh, material, layer, casts, {}, {}});
            }
            const Matrix4x4 model = renderer->transform().localToWorldMatrix();
            groups[it->second].models.push_back(model);
            groups[it->second].spheres.push_back(
                BoundingSphere(filter->sharedMesh->bounds(), model));
        }
        return groups;
    }

    void SetLights(Scene& scene) {
        std::vector<const Light*> directional, point;
        for (const Light* light : scene.FindObjectsOfType<Light>()) {
            if (light->isActiveAndEnabled()) {
                (light->lightType == LightType::Directional ? directional : point).push_back(light);
            }
        }
        auto brighter = [](const Light* a, const Light* b) { return a->intensity > b->intensity; };
        std::stable_sort(directional.begin(), directional.end(), brighter);
        std::stable_sort(point.begin(), point.end(), brighter);
        const int directionalCount = std::min<int>(directional.size(), kMaxDirectional);
        const int pointCount = std::min<int>(point.size(), kMaxPoint);
        float directions[kMaxDirectional * 3] = {}, directionalColors[kMaxDirectional * 3] = {};
        float positions[kMaxPoint * 4] = {}, pointColors[kMaxPoint * 3] = {};
        auto energy = [](const Light* light, float* out) {
            const float i =
                std::isfinite(light->intensity) ? std::max(light->intensity, 0.0f) : 0.0f;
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
            positions[i * 4 + 3] = point[i]->range > 0.0f ? point[i]->range : 0.001f;
            energy(point[i], &pointColors[i * 3]);
        }
        glUniform3f(surface.ambient, ambient.r, ambient.g, ambient.b);
        glUniform1i(surface.directionalCount, directionalCount);
        glUniform3fv(surface.directionalDirection, kMaxDirectional, directions);
        glUniform3fv(surface.directionalColor, kMaxDirectional, directionalColors);
        glUniform1i(surface.pointCount, pointCount);
        glUniform4fv(surface.pointPosition, kMaxPoint, positions);
        glUniform3fv(surface.pointColor, kMaxPoint, pointColors);
    }

    void SetBlend(BlendMode blend) {
        if (blend == BlendMode::Opaque) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            return;
        }
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glBlendFunc(GL_SRC_ALPHA, blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }

    void SetMaterial(const Material& material) {
        const Color color = material.color();
        const Color tint = material.GetColor("_TintColor");
        const Color emission = material.HasProperty("_EmissionColor")
                                   ? material.GetColor("_EmissionColor")
                                   : Color::black();
        const Vector2 scale = material.mainTextureScale();
        const Vector2 offset = material.mainTextureOffset();
        glUniform4f(surface.color, color.r, color.g, color.b, color.a);
        glUniform4f(surface.tint, tint.r, tint.g, tint.b, tint.a);
        glUniform3f(surface.emission, emission.r, emission.g, emission.b);
        glUniform4f(surface.textureTransform, scale.x, scale.y, offset.x, offset.y);
        glUniform1i(surface.lit, material.shading == ShadingModel::Lit ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        textures.Get(material.mainTexture().get());
        glUniform1i(surface.texture, 0);
        SetBlend(material.blend);
    }

    void DrawGroup(const InstanceGroup& group) {
        SetMaterial(*group.material);
        UploadInstances(group);
        glDrawElementsInstanced(GL_TRIANGLES, group.mesh->gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(group.models.size()));
        ++stats.drawCalls;
        stats.triangles += group.mesh->gpu.indexCount / 3 * static_cast<int>(group.models.size());
    }

    // Draws the instances whose bounds reach into the view.
    void DrawVisible(const InstanceGroup& group, const Frustum& frustum) {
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

    void DrawDynamic(DynamicRenderer& renderer, const Camera& camera, DynamicGeometry& geometry) {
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
            const Vector3 n = i < geometry.normals.size() ? geometry.normals[i] : Vector3::up();
            const Vector2 uv = i < geometry.uvs.size() ? geometry.uvs[i] : Vector2::zero();
            const Color c = i < geometry.colors.size() ? geometry.colors[i] : Color::white();
            vertices[i] =
                gl::Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
        }
        scratch.Upload(vertices, geometry.triangles, instanceBuffer);
        const Material* material =
            renderer.material ? renderer.material.get() : &defaultDynamicMaterial;
        SetMaterial(*material);
        const Matrix4x4 identity = Matrix4x4::identity();
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(Matrix4x4), identity.data(), GL_STREAM_DRAW);
        glBindVertexArray(scratch.vertexArray);
        glDrawElementsInstanced(GL_TRIANGLES, scratch.indexCount, GL_UNSIGNED_INT, nullptr, 1);
        ++stats.drawCalls;
        stats.triangles += scratch.indexCount / 3;
    }

    void DrawCamera(Scene& scene, const Camera& camera, const std::vector<InstanceGroup>& groups,
                    const std::vector<DynamicRenderer*>& dynamics, const Light* shadowLight) {
        Matrix4x4 shadowMatrix;
        if (shadowLight) {
            const Transform& eye = camera.transform();
            shadowMatrix = ShadowMatrix(shadowLight->transform().forward(),
                                        eye.position() + eye.forward() * (kShadowDistance * 0.5f));
            DrawShadowMap(camera, groups, shadowMatrix);
        }
        const Target& target = multisampled.framebuffer ? multisampled : picture;
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        const Vector4 v = camera.viewport;
        const int x = static_cast<int>(std::lround(std::clamp(v.x, 0.0f, 1.0f) * target.width));
        const int y = static_cast<int>(std::lround(std::clamp(v.y, 0.0f, 1.0f) * target.height));
        const int w =
            std::max(1, static_cast<int>(std::lround(std::clamp(v.z, 0.0f, 1.0f) * target.width)));
        const int h =
            std::max(1, static_cast<int>(std::lround(std::clamp(v.w, 0.0f, 1.0f) * target.height)));
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        if (camera.clearFlags == CameraClear::SolidColor) {
            const Color c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (camera.clearFlags == CameraClear::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        const Matrix4x4 viewProjection =
            camera.projectionMatrix(static_cast<float>(w) / h) * camera.worldToCameraMatrix();
        const Frustum frustum(viewProjection);
        glUseProgram(surface.program);
        glUniformMatrix4fv(surface.viewProjection, 1, GL_FALSE, viewProjection.data());
        SetLights(scene);
        glUniform1i(surface.shadowed, shadowLight ? 1 : 0);
        if (shadowLight) {
            glUniformMatrix4fv(surface.shadowMatrix, 1, GL_FALSE, shadowMatrix.data());
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowTexture);
            glActiveTexture(GL_TEXTURE0);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        DynamicGeometry geometry;
        for (bool transparent : {false, true}) {
            glEnable(GL_CULL_FACE);
            for (const InstanceGroup& group : groups) {
                if ((group.material->blend != BlendMode::Opaque) == transparent &&
                    camera.cullingMask.Contains(group.layer)) {
                    DrawVisible(group, frustum);
                }
            }
            glDisable(GL_CULL_FACE);
            for (DynamicRenderer* renderer : dynamics) {
                const Material* material = renderer->material.get();
                const bool isTransparent = material && material->blend != BlendMode::Opaque;
                if (isTransparent == transparent &&
                    camera.cullingMask.Contains(renderer->gameObject().layer())) {
                    DrawDynamic(*renderer, camera, geometry);
                }
            }
        }
        SetBlend(BlendMode::Opaque);
        glBindVertexArray(0);
        ++stats.cameras;
    }

    void ResolveAndGrade(Scene& scene) {
        if (multisampled.framebuffer) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled.framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture.framebuffer);
            glBlitFramebuffer(0, 0, picture.width, picture.height, 0, 0, picture.width,
                              picture.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        float saturation = 1.0f, exposure = 0.0f;
        for (const ColorGrading* grading : scene.FindObjectsOfType<ColorGrading>()) {
            if (grading->isActiveAndEnabled()) {
                saturation = std::isfinite(grading->saturation)
                                 ? std::clamp(grading->saturation, 0.0f, 2.0f)
                                 : 1.0f;
                exposure = std::isfinite(grading->postExposure)
                               ? std::clamp(grading->postExposure, -10.0f, 10.0f)
                               : 0.0f;
                break;
            }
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
        glUniform1f(gradingExposure, std::exp2(exposure));
        glBindVertexArray(emptyVertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
    }

    void DrawOverlays() {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        for (const auto& [order, overlay] : overlays) {
            overlay->DrawOverlay(painter, width, height);
            glUseProgram(overlayProgram);
            glUniform2f(overlayScreen, static_cast<float>(width), static_cast<float>(height));
            stats.drawCalls += painter.Flush(textures, overlayProgram, overlayTexture);
        }
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }

    void Frame(Scene& scene) {
        ++frame;
        stats = RenderStats();
        EnsureTargets();
        std::vector<Camera*> cameras;
        for (Camera* camera : scene.FindObjectsOfType<Camera>()) {
            if (camera->isActiveAndEnabled()) {
                cameras.push_back(camera);
            }
        }
        std::stable_sort(cameras.begin(), cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
        std::vector<DynamicRenderer*> dynamics;
        for (DynamicRenderer* renderer : scene.FindObjectsOfType<DynamicRenderer>()) {
            if (renderer->isActiveAndEnabled()) {
                dynamics.push_back(renderer);
            }
        }
        const std::vector<InstanceGroup> groups = GroupRenderers(scene);
        glBindFramebuffer(GL_FRAMEBUFFER, multisampled.framebuffer ? multisampled.framebuffer
                                                                   : picture.framebuffer);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glViewport(0, 0, picture.width, picture.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const Light* shadowLight =
            QualitySettings::current().shadows ? BrightestDirectional(scene) : nullptr;
        for (const Camera* camera : cameras) {
            DrawCamera(scene, *camera, groups, dynamics, shadowLight);
        }
        ResolveAndGrade(scene);
        DrawOverlays();
        DropUnusedMeshes();
        textures.DropUnused(120);
    }
};

RenderSystem::RenderSystem(int width, int height, bool toWindow) : impl_(std::make_unique<Impl>()) {
    impl_->width = ClampSize(width);
    impl_->height = ClampSize(height);
    impl_->toWindow = toWindow;
    impl_->Init();
    if (!impl_->usable) {
        Log::Error("render: no usable OpenGL context; nothing will be drawn");
        impl_->reportedUnusable = true;
    }
}

RenderSystem::~RenderSystem() {
    impl_->Release();
}

bool RenderSystem::usable() const {
    return impl_->usable;
}

void RenderSystem::Resize(int width, int height) {
    impl_->width = ClampSize(width);
    impl_->height = ClampSize(height);
}

int RenderSystem::width() const {
    return impl_->width;
}

int RenderSystem::height() const {
    return impl_->height;
}

void RenderSystem::AddOverlay(OverlayProvider* overlay, int order) {
    auto& list = impl_->overlays;
    if (!overlay || std::any_of(list.begin(), list.end(),
                                [overlay](const auto& entry) { return entry.second == overlay; })) {
        return;
    }
    auto at = std::upper_bound(list.begin(), list.end(), order,
                               [](int value, const auto& entry) { return value < entry.first; });
    list.insert(at, {order, overlay});
}

void RenderSystem::RemoveOverlay(OverlayProvider* overlay) {
    auto& list = impl_->overlays;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [overlay](const auto& entry) { return entry.second == overlay; }),
               list.end());
}

void RenderSystem::Render(Scene& scene) {
    if (!impl_->usable) {
        return;
    }
    impl_->ambient = ambientLight;
    impl_->Frame(scene);
}

const RenderStats& RenderSystem::stats() const {
    return impl_->stats;
}

void RenderSystem::WaitForGpu() const {
    if (impl_->usable) {
        glFinish();
    }
}

std::shared_ptr<Texture> RenderSystem::ReadPixels() const {
    auto picture = std::make_shared<Texture>(impl_->width, impl_->height);
    if (!impl_->usable) {
        return picture;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->toWindow ? 0 : impl_->output.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, impl_->width, impl_->height, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->mutableBytes().data());
    return picture;
}

bool RenderSystem::SaveScreenshot(const std::string& path) const {
    const std::shared_ptr<Texture> picture = ReadPixels();
    // PNG rows run top-down, ours bottom-up.
    stbi_flip_vertically_on_write(1);
    const bool written = stbi_write_png(path.c_str(), picture->width(), picture->height(), 4,
                                        picture->bytes().data(), picture->width() * 4) != 0;
    stbi_flip_vertically_on_write(0);
    if (!written) {
        Log::Error("render: cannot write the screenshot \"" + path + "\"");
        return false;
    }
    return true;
}

}  // namespace engine
