#include <gtest/gtest.h>

#include "platform/render/mesh_shapes.h"
#include "world/city/city_meshes.h"

namespace {

using engine::Matrix4x4;
using engine::Mesh;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// A unit cube merged at `centre` scaled to `size`, its texture projected by position.
std::shared_ptr<Mesh> ProjectedBox(const Vector3& centre, const Vector3& size) {
    const std::shared_ptr<Mesh> cube = Mesh::Cube();
    std::shared_ptr<Mesh> box = engine::MeshShapes::Merge(
        {{cube.get(), Matrix4x4::TRS(centre, Quaternion::identity(), size)}});
    city::ProjectWorldUvs(*box, 4.0f);
    return box;
}

// The texture coordinate of the box's vertex at `corner` on the face looking along `normal`.
Vector2 UvAt(const Mesh& mesh, const Vector3& corner, const Vector3& normal) {
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        if ((mesh.vertices[i] - corner).sqrMagnitude() < 1e-6f &&
            (mesh.normals[i] - normal).sqrMagnitude() < 1e-6f) {
            return mesh.uvs[i];
        }
    }
    ADD_FAILURE() << "no such vertex";
    return {};
}

// A long slab and a short one beside it: the texture keeps 4 m a tile on both, each face
// reads across and up, and it runs on across the edge where they meet.
TEST(ProjectWorldUvs, KeepsTheTileSizeOnPiecesOfAnySizeAndRunsOnAcrossThem) {
    const auto longSlab = ProjectedBox({10, 0.5f, 0}, {20, 1, 4});
    const auto shortSlab = ProjectedBox({22, 0.5f, 0}, {4, 1, 4});
    const Vector3 up = Vector3::up(), front = Vector3::back();
    EXPECT_NEAR(UvAt(*longSlab, {20, 1, 2}, up).x - UvAt(*longSlab, {0, 1, 2}, up).x, 5.0f, 1e-4f);
    EXPECT_NEAR(UvAt(*shortSlab, {24, 1, 2}, up).x - UvAt(*shortSlab, {20, 1, 2}, up).x, 1.0f,
                1e-4f);
    const Vector2 seamLong = UvAt(*longSlab, {20, 1, -2}, up);
    const Vector2 seamShort = UvAt(*shortSlab, {20, 1, -2}, up);
    EXPECT_NEAR(seamLong.x, seamShort.x, 1e-5f);
    EXPECT_NEAR(seamLong.y, seamShort.y, 1e-5f);
    // The front: x across, height up.
    EXPECT_NEAR(UvAt(*longSlab, {0, 1, -2}, front).y - UvAt(*longSlab, {0, 0, -2}, front).y, 0.25f,
                1e-4f);
}

}  // namespace
