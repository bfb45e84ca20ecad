#include "platform/render/skinned_mesh_renderer.h"

#include "platform/core/field_codecs.h"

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
    const size_t total = out.positions.size() + mesh.vertices.size();
    out.positions.reserve(total);
    out.normals.reserve(total);
    out.uvs.reserve(total);
    out.colors.reserve(total);
    const int boneCount = static_cast<int>(skin.size());
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        const Vector3& vertex = mesh.vertices[v];
        const Vector3 normal = v < mesh.normals.size() ? mesh.normals[v] : Vector3::up();
        Vector3 position, turned;
        float total = 0.0f;
        if (skinned) {
            const BoneWeight& weight = boneWeights[v];
            for (int k = 0; k < 4; ++k) {
                const int bone = weight.bones[k];
                const float w = weight.weights[k];
                if (w > 0.0f && bone >= 0 && bone < boneCount) {
                    position += skin[bone].MultiplyPoint3x4(vertex) * w;
                    turned += skin[bone].MultiplyVector(normal) * w;
                    total += w;
                }
            }
        }
        if (total > 0.0f) {
            position = position / total;
        } else {
            position = rigid.MultiplyPoint3x4(vertex);
            turned = rigid.MultiplyVector(normal);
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
