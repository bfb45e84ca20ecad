#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/bounds.h"
#include "platform/core/mesh.h"
#include "platform/math/math.h"

namespace engine {

// The world-space input of a bake: triangles, each with a navigation area (0..15) and a
// walkable flag, plus solid boxes. Only up-facing triangles (cross(b - a, c - a) points up)
// no steeper than the agent slope become walkable surface; every triangle blocks. A solid
// box also fills its inside, so nothing is baked within it.
class NavMeshGeometry {
  public:
    struct SolidBox {
        Vector3 center;       // world metres
        Quaternion rotation;  // unit
        Vector3 halfSize;     // metres per local axis, >= 0
        uint8_t area;
        bool walkable;
    };

    // Appends triangles of world vertices; indices refer to `vertices` in threes. Triangles
    // with an index out of range or a non-finite vertex are skipped. Areas outside 0..15
    // count as not walkable.
    void AddTriangles(const std::vector<Vector3>& vertices, const std::vector<uint32_t>& indices,
                      int area = 0, bool walkable = true);
    // A mesh placed by a local-to-world matrix.
    void AddMesh(const Mesh& mesh, const Matrix4x4& localToWorld, int area = 0,
                 bool walkable = true);
    // A solid oriented box (its 12 faces and its inside); size in metres per local axis.
    void AddBox(const Vector3& center, const Quaternion& rotation, const Vector3& size,
                int area = 0, bool walkable = true);
    void Clear();

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    // Per triangle: the area, or kNotWalkable.
    const std::vector<uint8_t>& triangleAreas() const { return triangleAreas_; }
    const std::vector<SolidBox>& boxes() const { return boxes_; }
    int triangleCount() const { return static_cast<int>(triangleAreas_.size()); }
    bool empty() const { return triangleAreas_.empty(); }
    // Box around every vertex; zero box when empty.
    Bounds bounds() const;

    static constexpr uint8_t kNotWalkable = 0xFF;

  private:
    static uint8_t AreaCode(int area, bool walkable);

    std::vector<Vector3> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<uint8_t> triangleAreas_;
    std::vector<SolidBox> boxes_;
};

}  // namespace engine
