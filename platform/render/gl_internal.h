#pragma once
// Private to the render module: the OpenGL entry points and the GPU-side caches. Only calls
// that OpenGL ES 3.0 also has are used, so the same code runs on phones; the Android paths
// build compiles against the ES 3.0 header to keep it so.
#if defined(__ANDROID__) || defined(SANDBOX_ANDROID_PATHS)
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/mesh.h"
#include "platform/math/math.h"
#include "platform/render/texture.h"

namespace engine::gl {

// Interleaved vertex: position, normal, texture coordinate, colour.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};

// Interleaved vertex of a skinned mesh: position, normal, texture coordinate, four bone
// indices (into a renderer's bone list) and their weights (0 for an unused or invalid bone).
struct SkinnedVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint16_t bones[4];
    float weights[4];
};

// Compiles and links a program from sources without a #version line; the version and
// precision lines for desktop or ES are prepended. Returns 0 after logging on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* label);

// One uploaded mesh: its vertex array (with the shared per-instance matrix attributes bound
// to `instanceBuffer`) and index count.
struct GpuMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
    void Upload(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
                GLuint instanceBuffer);
    // A skinned mesh, drawn once uploaded: per instance one unsigned palette base from
    // `instanceBuffer` (attribute 5).
    void UploadSkinned(const std::vector<SkinnedVertex>& vertices,
                       const std::vector<uint32_t>& indices, GLuint instanceBuffer);
    void Release();
};

// Vertices of an engine mesh in the interleaved layout (white vertex colour).
std::vector<Vertex> VerticesOf(const Mesh& mesh);
// Vertices of an engine mesh with its bone weights (none: every weight 0).
std::vector<SkinnedVertex> SkinnedVerticesOf(const Mesh& mesh);

// Uploaded textures by the CPU texture they copy, refreshed when its version changes.
class TextureCache {
  public:
    GLuint Get(const Texture* texture);
    GLuint white() { return Get(&white_); }
    void Release();
    // Drops the GPU copies of textures not drawn for `frames` calls of this.
    void DropUnused(int frames);

  private:
    struct Entry {
        GLuint name = 0;
        uint64_t id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        int idle = 0;
        bool mipmapped = false;
    };
    Texture white_{1, 1, Color::white()};
    std::unordered_map<const Texture*, Entry> entries_;
};

}  // namespace engine::gl
