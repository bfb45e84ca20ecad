/*
 * Builds a capped cylinder and joins several meshes into one, both by appending to parallel
 * vertex, normal and texture coordinate lists. Triangles refer to vertices by index, so each new
 * block first notes how many vertices came before it. Bounds are recalculated last, once all
 * vertices are in place.
 */
#include "platform/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::MeshShapes {

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Cylinder";
    // Fewer than three sides would enclose no volume, so smaller counts, zero and negatives become
    // 3.
    const int sides = std::max(segments, 3);
    const float half = height * 0.5f;
    // The side: pairs of vertices (bottom, top) around, the seam doubled for the texture.
    for (int side = 0; side <= sides; ++side) {
        const float angle = 2.0f * Mathf::PI * static_cast<float>(side) / sides;
        const Vector3 normal(std::sin(angle), 0, std::cos(angle));
        const float u = static_cast<float>(side) / sides;
        for (float y : {-half, half}) {
            mesh->vertices.push_back(normal * radius + Vector3(0, y, 0));
            mesh->normals.push_back(normal);
            mesh->uvs.emplace_back(u, y > 0 ? 1.0f : 0.0f);
        }
    }
    for (uint32_t side = 0; side < static_cast<uint32_t>(sides); ++side) {
        // Each side has its bottom vertex at an even index and its top just after it: side 2 uses
        // 4, 5, 6 and 7, giving triangles (4, 7, 5) and (4, 6, 7).
        const uint32_t bottom = side * 2, top = bottom + 1, nextBottom = bottom + 2,
                       nextTop = bottom + 3;
        mesh->triangles.insert(mesh->triangles.end(),
                               {bottom, nextTop, top, bottom, nextBottom, nextTop});
    }
    // The caps: a centre and a ring each, facing up and down.
    for (float y : {half, -half}) {
        const Vector3 normal(0, y > 0 ? 1.0f : -1.0f, 0);
        // The caps get vertices of their own because their normals point along y, while those of
        // the side point outwards.
        const auto centre = static_cast<uint32_t>(mesh->vertices.size());
        mesh->vertices.emplace_back(0, y, 0);
        mesh->normals.push_back(normal);
        mesh->uvs.emplace_back(0.5f, 0.5f);
        for (int side = 0; side <= sides; ++side) {
            const float angle = 2.0f * Mathf::PI * static_cast<float>(side) / sides;
            mesh->vertices.emplace_back(std::sin(angle) * radius, y, std::cos(angle) * radius);
            mesh->normals.push_back(normal);
            mesh->uvs.emplace_back(0.5f + std::sin(angle) * 0.5f, 0.5f + std::cos(angle) * 0.5f);
        }
        for (uint32_t side = 0; side < static_cast<uint32_t>(sides); ++side) {
            const uint32_t a = centre + 1 + side, b = a + 1;
            // The two caps face opposite ways, so the bottom one lists its ring vertices in
            // reverse order.
            if (y > 0) {
                mesh->triangles.insert(mesh->triangles.end(), {centre, a, b});
            } else {
                mesh->triangles.insert(mesh->triangles.end(), {centre, b, a});
            }
        }
    }
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> Merge(const std::vector<MeshPart>& parts) {
    auto merged = std::make_shared<Mesh>();
    merged->name = "Merged";
    for (const MeshPart& part : parts) {
        if (!part.mesh) {
            continue;
        }
        // Indices in a part count from its own first vertex. If 70 vertices are already merged,
        // its index 3 becomes 73.
        const auto base = static_cast<uint32_t>(merged->vertices.size());
        const Mesh& mesh = *part.mesh;
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            merged->vertices.push_back(part.placement.MultiplyPoint3x4(mesh.vertices[i]));
            // Missing normals and texture coordinates are filled in, so the lists stay one entry
            // per vertex and later parts line up.
            const Vector3 normal = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
            // Normals take the matrix without its translation, and are normalized again because a
            // scale in the placement changes their length.
            merged->normals.push_back(part.placement.MultiplyVector(normal).normalized());
            merged->uvs.push_back(i < mesh.uvs.size() ? mesh.uvs[i] : Vector2::zero());
        }
        for (uint32_t index : mesh.triangles) {
            merged->triangles.push_back(base + index);
        }
    }
    merged->RecalculateBounds();
    return merged;
}

}  // namespace engine::MeshShapes
