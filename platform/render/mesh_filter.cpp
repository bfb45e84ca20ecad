/*
 * Exposes the mesh to scene data and makes the private copy when one is asked for.
 */
#include "platform/render/mesh_filter.h"

#include "platform/core/field_codecs.h"

namespace engine {

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    t.Field("mesh", &MeshFilter::sharedMesh);
}

Mesh* MeshFilter::mesh() {
    if (!sharedMesh) {
        return nullptr;
    }
    if (!ownsMesh()) {
        sharedMesh = std::make_shared<Mesh>(*sharedMesh);
        sharedMesh->MarkChanged();
        // Only the address is remembered, for ownsMesh to compare; sharedMesh keeps the copy
        // alive.
        owned_ = sharedMesh.get();
    }
    return sharedMesh.get();
}

}  // namespace engine
