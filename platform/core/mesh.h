#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/bounds.h"
#include "platform/math/math.h"

namespace engine {

// Up to four bones moving one vertex: indices into a skinned renderer's bone list, with
// weights that sum to 1 (normalised when drawn; weights <= 0 are ignored).
struct BoneWeight {
    std::array<int, 4> bones{0, 0, 0, 0};
    std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};
};

// Triangle mesh data on the CPU, shared by rendering, mesh colliders, navigation baking and
// mesh denting. Vertices in the mesh's local space (metres); triangles index vertices in
// threes, and a triangle (a, b, c) faces the side cross(b - a, c - a) points to. Writers bump
// `version` so holders of derived data (GPU buffers, collision shapes) know to rebuild.
class Mesh {
  public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // empty or one per vertex
    std::vector<Vector2> uvs;      // empty or one per vertex
    // Empty or one per vertex; skinned renderers bend the mesh by them.
    std::vector<BoneWeight> boneWeights;
    std::vector<uint32_t> triangles;

    const Bounds& bounds() const { return bounds_; }
    // Recomputes the bounds from the vertices (empty mesh: zero box at the origin).
    void RecalculateBounds();
    // Area-weighted smooth normals from the triangles.
    void RecalculateNormals();
    void MarkChanged() { ++version_; }
    uint64_t version() const { return version_; }

    // Built-in shapes, centred on the origin.
    static std::shared_ptr<Mesh> Cube(float size = 1.0f);
    static std::shared_ptr<Mesh> Plane(float width, float depth, int divisions = 1);
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16);
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f,
                                         int segments = 16);

  private:
    Bounds bounds_;
    uint64_t version_ = 1;
};

}  // namespace engine
