/*
 * Turns engine meshes, textures and shader sources into OpenGL objects. VerticesOf and
 * SkinnedVerticesOf flatten a mesh into interleaved arrays, which GpuMesh uploads into buffers
 * described by one vertex array; TextureCache copies textures, sending pixels again only when they
 * change. Attribute locations are fixed numbers that the shaders must match. GL work here needs a
 * current context, and no destructor frees mesh or texture names: that takes Release or
 * DropUnused.
 */
#include "platform/render/gl_internal.h"

#include <cmath>
#include <cstring>

#include "platform/core/log.h"

namespace engine::gl {
namespace {

// Desktop GL and ES need different shader headers; an ES context's version string holds "OpenGL
// ES". With no current context glGetString gives null, which counts as desktop.
bool IsEs() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::strstr(version, "OpenGL ES") != nullptr;
}

GLuint Compile(GLenum stage, const char* source, const char* label) {
    const char* header =
        IsEs() ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    // The #version line must come first in a shader, so the header is passed as the first of two
    // strings that GL joins; the null lengths argument means both are zero-terminated.
    const char* parts[] = {header, source};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log::Error(std::string("render: shader ") + label + " does not compile: " + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* label) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, label);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, label);
    if (!vertex || !fragment) {
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        Log::Error(std::string("render: program ") + label + " does not link: " + log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The vertex layout is recorded once, when the vertex array is made; later calls only replace the
// buffer contents. So `instanceBuffer` counts only on the first call after construction or
// Release, and a different one passed later is not picked up.
void GpuMesh::Upload(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
                     GLuint instanceBuffer) {
    if (!vertexArray) {
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        // glVertexAttribPointer remembers the buffer bound at the time, so the matrix attributes
        // must be set up while the instance buffer is bound.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        for (int column = 0; column < 4; ++column) {
            // A matrix takes four locations, one per column: column 2 goes to location 6 at byte
            // offset 32 of the 64-byte matrix. Divisor 1 advances it once per instance instead of
            // once per vertex.
            const GLuint location = 4 + column;
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 16,
                                  reinterpret_cast<void*>(sizeof(float) * 4 * column));
            glVertexAttribDivisor(location, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    }
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_DYNAMIC_DRAW);
    indexCount = static_cast<GLsizei>(indices.size());
    glBindVertexArray(0);
}

// Unlike Upload, this sets the whole layout again on each call, so a new `instanceBuffer` takes
// effect at once. Locations 3 and up carry other data than in Upload, so the two kinds of mesh
// need different vertex shaders.
void GpuMesh::UploadSkinned(const std::vector<SkinnedVertex>& vertices,
                            const std::vector<uint32_t>& indices, GLuint instanceBuffer) {
    if (!vertexArray) {
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
    }
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SkinnedVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(SkinnedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SkinnedVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SkinnedVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SkinnedVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribIPointer(3, 4, GL_UNSIGNED_SHORT, stride,
                           reinterpret_cast<void*>(offsetof(SkinnedVertex, bones)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SkinnedVertex, weights)));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glEnableVertexAttribArray(5);
    glVertexAttribIPointer(5, 1, GL_UNSIGNED_INT, sizeof(uint32_t), nullptr);
    glVertexAttribDivisor(5, 1);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    indexCount = static_cast<GLsizei>(indices.size());
    glBindVertexArray(0);
}

// The three names are made together, so the vertex array alone tells whether there is anything to
// delete. Resetting the fields lets a later upload start afresh.
void GpuMesh::Release() {
    if (vertexArray) {
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
    }
    *this = GpuMesh();
}

// Normals and texture coordinates may be shorter than the positions: with 4 vertices and 3
// normals, the fourth gets the up vector, and a missing uv becomes (0, 0).
std::vector<Vertex> VerticesOf(const Mesh& mesh) {
    std::vector<Vertex> out(mesh.vertices.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const Vector3& p = mesh.vertices[i];
        const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        const Vector2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2::zero();
        out[i] = Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {1, 1, 1, 1}};
    }
    return out;
}

std::vector<SkinnedVertex> SkinnedVerticesOf(const Mesh& mesh) {
    std::vector<SkinnedVertex> out(mesh.vertices.size());
    // Weights are used only if there is one set per vertex; any other count leaves every index and
    // weight at 0.
    const bool weighted = mesh.boneWeights.size() == mesh.vertices.size();
    for (size_t i = 0; i < out.size(); ++i) {
        const Vector3& p = mesh.vertices[i];
        const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        const Vector2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2::zero();
        SkinnedVertex& vertex = out[i];
        vertex = SkinnedVertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {}, {}};
        for (int k = 0; k < 4 && weighted; ++k) {
            const int bone = mesh.boneWeights[i].bones[k];
            const float weight = mesh.boneWeights[i].weights[k];
            // A bone the palette cannot index carries no weight.
            const bool usable = bone >= 0 && bone < 65535 && std::isfinite(weight) && weight > 0;
            // The other weights are not rescaled: if the first two bones are 2 and -1 with weights
            // 0.5 and 0.5, they become 2 and 0 with weights 0.5 and 0.
            vertex.bones[k] = usable ? static_cast<uint16_t>(bone) : 0;
            vertex.weights[k] = usable ? weight : 0.0f;
        }
    }
    return out;
}

GLuint TextureCache::Get(const Texture* texture) {
    if (!texture) {
        texture = &white_;
    }
    Entry& entry = entries_[texture];
    // The key is only an address, which a new texture may reuse, so id and size are compared as
    // well as the version. A fresh entry has size 0 x 0 and so differs from any non-empty texture.
    const bool changed = entry.id != texture->id() || entry.version != texture->version() ||
                         entry.width != texture->width() || entry.height != texture->height();
    entry.idle = 0;
    if (!entry.name) {
        glGenTextures(1, &entry.name);
    }
    glBindTexture(GL_TEXTURE_2D, entry.name);
    if (changed) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->bytes().data());
        entry.id = texture->id();
        entry.version = texture->version();
        entry.width = texture->width();
        entry.height = texture->height();
        // New pixels fill only level 0, so the smaller levels must be built again.
        entry.mipmapped = false;
    }
    if (texture->mipmaps && !entry.mipmapped) {
        glGenerateMipmap(GL_TEXTURE_2D);
        entry.mipmapped = true;
    }
    const bool point = texture->filter == TextureFilter::Point;
    const GLint wrap = texture->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const GLint magnify = point ? GL_NEAREST : GL_LINEAR;
    GLint minify = magnify;
    if (texture->mipmaps) {
        minify = point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    }
    // Set on each call because filter and wrap are not part of the change check; switching them
    // needs no new version.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    return entry.name;
}

void TextureCache::DropUnused(int frames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With `frames` 2, an entry goes on the third call in a row without a Get. Keys are
        // compared but never dereferenced, so the CPU texture may already be destroyed.
        if (++it->second.idle > frames && it->first != &white_) {
            glDeleteTextures(1, &it->second.name);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::Release() {
    for (auto& [texture, entry] : entries_) {
        glDeleteTextures(1, &entry.name);
    }
    entries_.clear();
}

}  // namespace engine::gl
