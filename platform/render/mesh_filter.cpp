#include "platform/render/mesh_filter.h"

namespace engine {

Mesh* MeshFilter::mesh() {
    if (!sharedMesh) {
        return nullptr;
    }
    if (!ownsMesh()) {
        sharedMesh = std::make_shared<Mesh>(*sharedMesh);
        sharedMesh->MarkChanged();
        owned_ = sharedMesh.get();
    }
    return sharedMesh.get();
}

}  // namespace engine
