#include "platform/render/skinned_mesh_renderer.h"

namespace engine {

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Field("mesh", &SkinnedMeshRenderer::sharedMesh).Field("bones", &SkinnedMeshRenderer::bones);
}

void SkinnedMeshRenderer::BindToCurrentPose() {
    const Matrix4x4 meshToWorld = transform().localToWorldMatrix();
    bindPoses.clear();
    for (const Handle<Transform>& bone : bones) {
        bindPoses.push_back(bone ? bone->worldToLocalMatrix() * meshToWorld : meshToWorld);
    }
}

void SkinnedMeshRenderer::BuildGeometry(const Vector3&, const Vector3&, const Vector3&,
                                        DynamicGeometry& out) {
    if (!sharedMesh) {
        return;
    }
    const Mesh& mesh = *sharedMesh;
    const Matrix4x4 rigid = transform().localToWorldMatrix();
    std::vector<Matrix4x4> skin(bones.size(), rigid);
    for (size_t i = 0; i < bones.size() && i < bindPoses.size(); ++i) {
        if (const Transform* bone = bones[i].get()) {
            skin[i] = bone->localToWorldMatrix() * bindPoses[i];
        }
    }
    const bool skinned = !skin.empty() && boneWeights.size() == mesh.vertices.size();
    const auto base = static_cast<uint32_t>(out.positions.size());
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        const Vector3 normal = v < mesh.normals.size() ? mesh.normals[v] : Vector3::up();
        Vector3 position = rigid.MultiplyPoint3x4(mesh.vertices[v]);
        Vector3 turned = rigid.MultiplyVector(normal);
        if (skinned) {
            position = turned = Vector3::zero();
            float total = 0.0f;
            const BoneWeight& weight = boneWeights[v];
            for (int k = 0; k < 4; ++k) {
                const int bone = weight.bones[k];
                const float w = weight.weights[k];
                if (w <= 0.0f || bone < 0 || bone >= static_cast<int>(skin.size())) {
                    continue;
                }
                position += skin[bone].MultiplyPoint3x4(mesh.vertices[v]) * w;
                turned += skin[bone].MultiplyVector(normal) * w;
                total += w;
            }
            position = total > 0.0f ? position / total : rigid.MultiplyPoint3x4(mesh.vertices[v]);
        }
        out.positions.push_back(position);
        out.normals.push_back(turned.normalized());
        out.uvs.push_back(v < mesh.uvs.size() ? mesh.uvs[v] : Vector2::zero());
        out.colors.push_back(Color::white());
    }
    for (uint32_t index : mesh.triangles) {
        out.triangles.push_back(base + index);
    }
}

}  // namespace engine
