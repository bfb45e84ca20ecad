/*
 * Keeps a skinned mesh registered with the render system while it is enabled and works out the
 * matrices that bend it, from the bind poses and the bones' present transforms.
 */
#include "platform/render/skinned_mesh_renderer.h"

#include "platform/core/field_codecs.h"
#include "platform/render/render_system.h"

namespace engine {

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Field("material", &SkinnedMeshRenderer::material)
        .Field("mesh", &SkinnedMeshRenderer::sharedMesh)
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("castShadows", &SkinnedMeshRenderer::castShadows);
}

void SkinnedMeshRenderer::OnEnable() {
    RenderSystem::Register(*this);
}

void SkinnedMeshRenderer::OnDisable() {
    RenderSystem::Unregister(*this);
}

void SkinnedMeshRenderer::BindToCurrentPose() {
    const Matrix4x4 meshToWorld = transform().localToWorldMatrix();
    bindPoses.clear();
    for (const Handle<Transform>& bone : bones) {
        // A missing bone still gets an entry, which keeps bindPoses in step with bones by index.
        bindPoses.push_back(bone ? bone->worldToLocalMatrix() * meshToWorld : meshToWorld);
    }
}

void SkinnedMeshRenderer::SkinMatrices(std::vector<Matrix4x4>& out) const {
    const Matrix4x4 rigid = transform().localToWorldMatrix();
    // Every slot starts as the rigid placement, so a missing bone or one without a bind pose keeps
    // it. Straight after BindToCurrentPose the bones' matrices cancel out and also give the rigid
    // placement.
    out.assign(bones.size() + 1, rigid);
    for (size_t i = 0; i < bones.size() && i < bindPoses.size(); ++i) {
        if (const Transform* bone = bones[i].get()) {
            out[i] = bone->localToWorldMatrix() * bindPoses[i];
        }
    }
}

}  // namespace engine
