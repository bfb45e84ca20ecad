#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/mesh.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"

namespace engine {

// Draws a mesh bent by a skeleton of transforms, skinned on the GPU: each vertex follows the
// bones of the mesh's boneWeights by weight, through the bone's bind pose (the inverse of the
// bone's world matrix when the mesh was bound, times the mesh's own). Weights naming a bone
// outside `bones` are dropped; a vertex left without weight, or a mesh without boneWeights,
// follows this object rigidly, as does every vertex of a bone that is gone. Renderers that
// share a mesh, a material and a bone count are drawn together in one instanced draw call.
// Disabling the component hides the mesh.
class SkinnedMeshRenderer : public Component {
    SANDBOX_COMPONENT(SkinnedMeshRenderer, Component)

  public:
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);

    void OnEnable() override;
    void OnDisable() override;

    std::shared_ptr<Mesh> sharedMesh;
    // A white lit material stands in when none is set.
    std::shared_ptr<Material> material;
    std::vector<Handle<Transform>> bones;
    std::vector<Matrix4x4> bindPoses;  // one per bone
    bool castShadows = true;

    // Binds the mesh to the bones as they stand now.
    void BindToCurrentPose();

    // World matrices that take the mesh's vertices to where each bone puts them, one per bone
    // then one last for this object (the rigid placement), into `out` (resized).
    void SkinMatrices(std::vector<Matrix4x4>& out) const;
};

}  // namespace engine
