/*
 * Gathers bake input into one vertex list, with an index triple and an area code per triangle.
 * Meshes and boxes are first turned into world vertices and then pass through AddTriangles, which
 * filters out unusable triangles; boxes are also kept as solids. Path length is computed here too,
 * apart from that data.
 */
#include "platform/navigation/nav_mesh_geometry.h"

#include <cmath>

#include "platform/navigation/nav_mesh_types.h"

namespace engine {

uint8_t NavMeshGeometry::AreaCode(int area, bool walkable) {
    // An area such as 16 becomes kNotWalkable instead of being rejected, so its triangles still
    // reach the bake as obstacles.
    if (!walkable || area < 0 || area >= NavMeshAreas::kCount) {
        return kNotWalkable;
    }
    return static_cast<uint8_t>(area);
}

void NavMeshGeometry::AddTriangles(const std::vector<Vector3>& vertices,
                                   const std::vector<uint32_t>& indices, int area, bool walkable) {
    const uint8_t code = AreaCode(area, walkable);
    // Taken before the insert, because the caller's indices count from its own first vertex. With
    // 100 vertices already stored, index 2 becomes 102.
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    // The bound leaves out one or two trailing indices that do not form a triangle.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        bool usable = true;
        for (size_t k = 0; k < 3; ++k) {
            // The range check must come before the vertex is read. Vertices of skipped triangles
            // stay in the list, so the base offset holds for the rest.
            usable =
                usable && indices[i + k] < vertices.size() && vertices[indices[i + k]].IsFinite();
        }
        if (!usable) {
            continue;
        }
        for (size_t k = 0; k < 3; ++k) {
            indices_.push_back(base + indices[i + k]);
        }
        triangleAreas_.push_back(code);
    }
}

void NavMeshGeometry::AddMesh(const Mesh& mesh, const Matrix4x4& localToWorld, int area,
                              bool walkable) {
    std::vector<Vector3> world;
    world.reserve(mesh.vertices.size());
    for (const Vector3& vertex : mesh.vertices) {
        world.push_back(localToWorld.MultiplyPoint3x4(vertex));
    }
    AddTriangles(world, mesh.triangles, area, walkable);
}

void NavMeshGeometry::AddBox(const Vector3& center, const Quaternion& rotation, const Vector3& size,
                             int area, bool walkable) {
    // Checked here because the solid box is stored without passing AddTriangles' vertex filter.
    if (!center.IsFinite() || !size.IsFinite() || !std::isfinite(rotation.x) ||
        !std::isfinite(rotation.y) || !std::isfinite(rotation.z) || !std::isfinite(rotation.w)) {
        return;
    }
    const Quaternion unit = rotation.normalized();
    // Absolute values keep the corner order, and with it the outward winding, for negative sizes.
    const Vector3 half(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f,
                       std::fabs(size.z) * 0.5f);
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; ++i) {
        // The face table relies on this bit order: corner 6 is -x, +y, +z.
        const Vector3 local((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                            (i & 4) ? half.z : -half.z);
        corners.push_back(center + unit * local);
    }
    // Faces wound so that cross(b - a, c - a) points out of the box.
    static const std::vector<uint32_t> faces = {
        0, 4, 6, 0, 6, 2,  // -x
        1, 3, 7, 1, 7, 5,  // +x
        0, 1, 5, 0, 5, 4,  // -y
        2, 6, 7, 2, 7, 3,  // +y
        0, 2, 3, 0, 3, 1,  // -z
        4, 5, 7, 4, 7, 6,  // +z
    };
    AddTriangles(corners, faces, area, walkable);
    boxes_.push_back(SolidBox{center, unit, half, AreaCode(area, walkable), walkable});
}

void NavMeshGeometry::Clear() {
    vertices_.clear();
    indices_.clear();
    triangleAreas_.clear();
    boxes_.clear();
}

Bounds NavMeshGeometry::bounds() const {
    Bounds box;
    if (indices_.empty()) {
        return box;
    }
    Vector3 low = vertices_[indices_[0]];
    Vector3 high = low;
    // Goes through the indices because unreferenced vertices may be non-finite.
    for (uint32_t index : indices_) {
        low = Vector3::Min(low, vertices_[index]);
        high = Vector3::Max(high, vertices_[index]);
    }
    box.SetMinMax(low, high);
    return box;
}

float NavMeshPath::Length() const {
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) {
        length += Vector3::Distance(corners[i - 1], corners[i]);
    }
    return length;
}

}  // namespace engine
