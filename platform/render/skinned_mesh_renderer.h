#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/core/mesh.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/dynamic_renderer.h"

namespace engine {

// Up to four bones moving one vertex, with weights that sum to 1 (normalised when drawn).
struct BoneWeight {
    std::array<int, 4> bones{0, 0, 0, 0};
    std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};
};

// Draws a mesh bent by a skeleton of transforms (skinned on the CPU each drawn frame):
// each vertex follows its bones by weight, through the bone's bind pose (the inverse of the
// bone's world matrix when the mesh was bound, times the mesh's own). Without bones or
// weights the mesh follows this object rigidly. Disabling the component hides the mesh.
class SkinnedMeshRenderer : public DynamicRenderer {
    SANDBOX_COMPONENT(SkinnedMeshRenderer, DynamicRenderer)

  public:
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);

    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Handle<Transform>> bones;
    std::vector<Matrix4x4> bindPoses;     // one per bone
    std::vector<BoneWeight> boneWeights;  // one per mesh vertex

    // Binds the mesh to the bones as they stand now.
    void BindToCurrentPose();

    void BuildGeometry(const Vector3& eye, const Vector3& right, const Vector3& up,
                       DynamicGeometry& out) override;
};

}  // namespace engine
