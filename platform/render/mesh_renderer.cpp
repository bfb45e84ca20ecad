/*
 * Ties a renderer to the RenderSystem for as long as it is enabled, hands out a private material
 * on demand and computes world bounds from the object's MeshFilter. The first entry of
 * sharedMaterials is the one these methods read and replace.
 */
#include "platform/render/mesh_renderer.h"

#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/render_system.h"

namespace engine {

void MeshRenderer::OnEnable() {
    RenderSystem::Register(*this);
}

void MeshRenderer::OnDisable() {
    RenderSystem::Unregister(*this);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("materials", &MeshRenderer::sharedMaterials)
        .Field("castShadows", &MeshRenderer::castShadows);
}

Material* MeshRenderer::material() {
    // Ownership is an address comparison, so putting another material in front makes the next call
    // copy again. An empty list and a null first entry both lead to a default material.
    const bool owned = !sharedMaterials.empty() && sharedMaterials.front().get() == instance_;
    if (!owned) {
        auto copy = sharedMaterials.empty() || !sharedMaterials.front()
                        ? std::make_shared<Material>()
                        : std::make_shared<Material>(*sharedMaterials.front());
        if (sharedMaterials.empty()) {
            sharedMaterials.push_back(copy);
        } else {
            sharedMaterials.front() = copy;
        }
        instance_ = copy.get();
    }
    return sharedMaterials.front().get();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::move(material));
    } else {
        sharedMaterials.front() = std::move(material);
    }
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    const Transform& t = transform();
    if (!filter || !filter->sharedMesh) {
        return Bounds(t.position(), Vector3::zero());
    }
    const Bounds local = filter->sharedMesh->bounds();
    const Matrix4x4 matrix = t.localToWorldMatrix();
    // The box starts as a point at the transformed centre, so it grows around the mesh and does
    // not take in the world origin.
    Bounds world(matrix.MultiplyPoint3x4(local.center), Vector3::zero());
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner pick the signs of x, y and z: corner 5 is binary 101 and gives
        // (1, -1, 1). All eight are needed because a rotation can make any of them the outermost.
        const Vector3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                           (corner & 4) ? 1.0f : -1.0f);
        world.Encapsulate(
            matrix.MultiplyPoint3x4(local.center + Vector3::Scale(local.extents, sign)));
    }
    return world;
}

}  // namespace engine
