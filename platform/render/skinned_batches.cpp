/*
 * Sorts skinned figures into groups that can share an instanced draw and packs their bone matrices
 * into one float texture. Init must run first, with a GL context, since the mesh uploads refer to
 * the instance buffer it creates. Group then rebuilds the groups and the palette from scratch, and
 * Bind prepares one group for drawing. A figure's palette base ties the two sides together: it is
 * counted in matrices here and turned into texels by the skinned vertex shader.
 */
#include "platform/render/skinned_batches.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/render/instance_batches.h"
#include "platform/render/material.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

// A sphere around every place the matrices can put the mesh: a vertex skinned by several of
// them lies between the spheres of its bones' placements.
Vector4 SkinnedSphere(const Bounds& local, const std::vector<Matrix4x4>& matrices) {
    // The last matrix is the rigid placement that SkinMatrices appends, so the list is never empty
    // here.
    const Vector4 rigid = BoundingSphere(local, matrices.back());
    if (!std::isfinite(rigid.w)) {
        return rigid;
    }
    const Vector3 centre(rigid.x, rigid.y, rigid.z);
    float radius = rigid.w;
    for (const Matrix4x4& matrix : matrices) {
        const Vector4 bone = BoundingSphere(local, matrix);
        // Grows the radius until the bone's whole sphere fits: with the rigid sphere at the
        // origin, radius 1, and a bone's sphere of radius 1 centred 3 away, the result is 3 + 1 =
        // 4.
        radius = std::max(radius, (Vector3(bone.x, bone.y, bone.z) - centre).magnitude() + bone.w);
    }
    return Vector4(centre.x, centre.y, centre.z, radius);
}

// Meshes and materials are compared by address, so two materials with equal values still make
// separate groups. The bone count must match because the shader takes it as one uniform for the
// whole draw.
bool SameBatch(const SkinnedGroup& group, const MeshEntry* mesh, const Material* material,
               int layer, bool casts, int boneCount) {
    return group.mesh == mesh && group.material == material && group.layer == layer &&
           group.castShadows == casts && group.boneCount == boneCount;
}

}  // namespace

void SkinnedBatcher::Init() {
    glGenBuffers(1, &instanceBuffer_);
    glGenTextures(1, &paletteTexture_);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    maxPaletteRows_ = std::max(1, static_cast<int>(maxSize));
}

const std::vector<SkinnedGroup>& SkinnedBatcher::Group(
    const std::vector<SkinnedMeshRenderer*>& renderers, const Material& fallback, int64_t frame) {
    size_t count = 0;
    size_t last = 0;
    palette_.clear();
    for (const SkinnedMeshRenderer* renderer : renderers) {
        if (!renderer->sharedMesh || renderer->sharedMesh->triangles.empty()) {
            continue;
        }
        const MeshEntry* mesh =
            meshes_.Get(renderer->sharedMesh, frame, [this](gl::GpuMesh& gpu, const Mesh& m) {
                gpu.UploadSkinned(gl::SkinnedVerticesOf(m), m.triangles, instanceBuffer_);
            });
        const Material* material = renderer->material ? renderer->material.get() : &fallback;
        const int layer = renderer->gameObject().layer();
        const int boneCount = static_cast<int>(renderer->bones.size());
        const bool casts = renderer->castShadows;
        // Figures of one kind tend to come one after another: try the last group first.
        if (count == 0 || !SameBatch(groups_[last], mesh, material, layer, casts, boneCount)) {
            last = 0;
            while (last < count &&
                   !SameBatch(groups_[last], mesh, material, layer, casts, boneCount)) {
                ++last;
            }
            if (last == count) {
                // Entries left from the previous call are reused before new ones are added;
                // clearing their lists below keeps the memory they hold.
                if (groups_.size() == count) {
                    groups_.emplace_back();
                }
                SkinnedGroup& group = groups_[count++];
                group.mesh = mesh;
                group.material = material;
                group.layer = layer;
                group.castShadows = casts;
                group.boneCount = boneCount;
                group.paletteBases.clear();
                group.spheres.clear();
            }
        }
        renderer->SkinMatrices(matrices_);
        // A matrix is 12 floats, three rows of four. A figure with 20 bones stores 21 matrices, or
        // 252 floats, so the next figure starts at base 21, which the shader reads from texel 63.
        const size_t base = palette_.size() / 12;
        // Tested before anything is appended, so a figure is stored whole or not at all. Its group
        // may already have been opened, so a returned group can have no instances.
        if ((base + matrices_.size()) * 3 > static_cast<size_t>(kPaletteWidth) * maxPaletteRows_) {
            continue;  // the palette is full: this figure is not drawn
        }
        AddToPalette(matrices_);
        groups_[last].paletteBases.push_back(static_cast<uint32_t>(base));
        groups_[last].spheres.push_back(SkinnedSphere(renderer->sharedMesh->bounds(), matrices_));
    }
    // Drops groups left from an earlier call that had more of them; their mesh and material
    // pointers may be stale.
    groups_.resize(count);
    UploadPalette();
    return groups_;
}

void SkinnedBatcher::AddToPalette(const std::vector<Matrix4x4>& matrices) {
    for (const Matrix4x4& matrix : matrices) {
        for (int row = 0; row < 3; ++row) {
            const Vector4 r = matrix.GetRow(row);
            palette_.insert(palette_.end(), {r.x, r.y, r.z, r.w});
        }
    }
}

void SkinnedBatcher::UploadPalette() {
    if (palette_.empty()) {
        return;
    }
    const int texels = static_cast<int>(palette_.size() / 4);
    // Rounds up to whole rows, so 1025 texels need 2. The palette is then padded with zeros to
    // match, because the upload below reads full rows and would otherwise run past the end of the
    // vector.
    const int rows = (texels + kPaletteWidth - 1) / kPaletteWidth;
    palette_.resize(static_cast<size_t>(rows) * kPaletteWidth * 4, 0.0f);
    glBindTexture(GL_TEXTURE_2D, paletteTexture_);
    if (rows > paletteRows_) {
        // Grows by doubling so a crowd that builds up reallocates only a few times.
        paletteRows_ = std::min(std::max(rows, paletteRows_ * 2), maxPaletteRows_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPaletteWidth, paletteRows_, 0, GL_RGBA,
                     GL_FLOAT, nullptr);
        // The shader fetches exact texels, and 32-bit float textures are not filterable in plain
        // ES 3.0, where linear filtering would leave this one incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPaletteWidth, rows, GL_RGBA, GL_FLOAT,
                    palette_.data());
}

// All groups share one instance buffer and each call replaces its contents, so a group must be
// drawn before the next one is bound.
void SkinnedBatcher::Bind(const SkinnedGroup& group, const std::vector<uint32_t>& bases) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bases.size() * sizeof(uint32_t)),
                 bases.data(), GL_STREAM_DRAW);
    glBindVertexArray(group.mesh->gpu.vertexArray);
}

void SkinnedBatcher::DropUnused(int64_t frame) {
    meshes_.DropUnused(frame);
}

// The groups point at entries of the mesh cache, so they go with it. Zeroing paletteRows_ makes
// the first upload after another Init allocate storage again.
void SkinnedBatcher::Release() {
    meshes_.Release();
    groups_.clear();
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteTextures(1, &paletteTexture_);
    instanceBuffer_ = paletteTexture_ = 0;
    paletteRows_ = 0;
}

}  // namespace engine
