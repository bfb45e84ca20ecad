#pragma once
// Private to the render module: batching of mesh renderers into instanced draws, and the
// culling of instances against a camera's view.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/bounds.h"
#include "platform/math/math.h"
#include "platform/render/gl_internal.h"

namespace engine {

class Material;
class MeshRenderer;

struct MeshEntry {
    std::weak_ptr<Mesh> source;
    gl::GpuMesh gpu;
    int64_t lastUsed = 0;
};

// GPU copies of meshes by the mesh they copy, uploaded again when its version changes, and
// freed when it is gone or not drawn for 120 frames.
class GpuMeshCache {
  public:
    // The copy of `mesh`, made or refreshed by `upload(gpu, mesh)`; marked used in `frame`.
    template <class Upload>
    MeshEntry* Get(const std::shared_ptr<Mesh>& mesh, int64_t frame, Upload upload) {
        MeshEntry& entry = meshes_[mesh.get()];
        const bool stale = entry.source.lock() != mesh;
        if (stale || entry.gpu.version != mesh->version()) {
            entry.source = mesh;
            upload(entry.gpu, *mesh);
            entry.gpu.version = mesh->version();
        }
        entry.lastUsed = frame;
        return &entry;
    }
    void DropUnused(int64_t frame);
    void Release();

  private:
    std::unordered_map<const Mesh*, MeshEntry> meshes_;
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
Vector4 BoundingSphere(const Bounds& local, const Matrix4x4& model);

// The GPU copies of the drawn meshes, and the grouping of renderers into instanced draws.
class InstanceBatcher {
  public:
    // Groups the renderers (with a mesh) by mesh, material, layer and shadow casting, in the
    // order given; `fallback` stands in for a missing material. `frame` marks meshes used.
    std::vector<InstanceGroup> Group(const std::vector<MeshRenderer*>& renderers,
                                     const Material& fallback, GLuint instanceBuffer,
                                     int64_t frame);
    // Frees the GPU copies of meshes gone or not drawn for 120 frames.
    void DropUnused(int64_t frame);
    void Release();

  private:
    GpuMeshCache meshes_;
};

}  // namespace engine
