#pragma once
#include <memory>

#include "platform/core/component.h"
#include "platform/core/mesh.h"

namespace engine {

// Holds the mesh a renderer on the same object draws. Several filters may share one mesh
// (sharedMesh); mesh() gives this filter a private copy on its first call, so writes to it
// (a dent, say) never reach the other holders. After writing vertices, call
// RecalculateBounds and MarkChanged on the mesh so the renderer uploads it again.
class MeshFilter : public Component {
    SANDBOX_COMPONENT(MeshFilter, Component)

  public:
    static void Describe(TypeBuilder<MeshFilter>& t);

    std::shared_ptr<Mesh> sharedMesh;

    // This filter's own mesh, copied from sharedMesh the first time; nullptr without a mesh.
    Mesh* mesh();
    // True once mesh() has made the private copy (and sharedMesh was not replaced since).
    bool ownsMesh() const { return sharedMesh && sharedMesh.get() == owned_; }

  private:
    const Mesh* owned_ = nullptr;
};

}  // namespace engine
