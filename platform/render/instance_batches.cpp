/*
 * Turns a list of mesh renderers into groups that can each be drawn with one instanced call. Group
 * fetches each renderer's GPU mesh from the cache, which uploads it if needed, then adds the model
 * matrix and a bounding sphere for culling to the matching group. The groups point into the cache,
 * so they must not be used after DropUnused or Release has freed their meshes.
 */
#include "platform/render/instance_batches.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

// The radius is the box's half diagonal times the longest model axis: extents (1, 2, 2) give 3,
// and a scale of (1, 2, 1) makes it 6.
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

std::vector<InstanceGroup> InstanceBatcher::Group(const std::vector<MeshRenderer*>& renderers,
                                                  const Material& fallback, GLuint instanceBuffer,
                                                  int64_t frame) {
    // Holds positions in `groups` rather than pointers, since growing the vector may move its
    // elements; the map's own ordering does not affect the result.
    std::map<std::tuple<const void*, const void*, int, bool>, size_t> index;
    std::vector<InstanceGroup> groups;
    for (const MeshRenderer* renderer : renderers) {
        const MeshFilter* filter = renderer->gameObject().GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh || filter->sharedMesh->triangles.empty()) {
            continue;
        }
        const MeshEntry* mesh = meshes_.Get(
            filter->sharedMesh, frame, [instanceBuffer](gl::GpuMesh& gpu, const Mesh& m) {
                gpu.Upload(gl::VerticesOf(m), m.triangles, instanceBuffer);
            });
        const Material* material = renderer->sharedMaterial();
        if (!material) {
            material = &fallback;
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
        groups[it->second].spheres.push_back(BoundingSphere(filter->sharedMesh->bounds(), model));
    }
    return groups;
}

void InstanceBatcher::DropUnused(int64_t frame) {
    meshes_.DropUnused(frame);
}

void InstanceBatcher::Release() {
    meshes_.Release();
}

void GpuMeshCache::DropUnused(int64_t frame) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // A mesh last used in frame 10 is still kept in frame 130 and goes in 131. The GL names
        // must be released before the erase, because destroying the entry does not free them.
        if (it->second.source.expired() || frame - it->second.lastUsed > 120) {
            it->second.gpu.Release();
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuMeshCache::Release() {
    for (auto& [key, entry] : meshes_) {
        entry.gpu.Release();
    }
    meshes_.clear();
}

}  // namespace engine
