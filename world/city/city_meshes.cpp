/*
 * Supplies the meshes for the city's pieces: basic shapes made once and shared, quads gathered
 * into one mesh, and texture coordinates projected from vertex positions. QuadMeshBuilder appends
 * quads to its current mesh until Build hands that mesh over and starts an empty one.
 */
#include "world/city/city_meshes.h"

#include <cmath>

#include "platform/render/mesh_shapes.h"

namespace city {

using engine::Mesh;
using engine::Vector3;

std::shared_ptr<Mesh> SharedMeshes::Cube() {
    // Created on the first call and shared by all later callers, so changing its vertices would
    // change every piece that uses it.
    static const std::shared_ptr<Mesh> mesh = Mesh::Cube();
    return mesh;
}

std::shared_ptr<Mesh> SharedMeshes::Cylinder() {
    static const std::shared_ptr<Mesh> mesh = engine::MeshShapes::Cylinder(0.5f, 1.0f, 10);
    return mesh;
}

std::shared_ptr<Mesh> SharedMeshes::Sphere() {
    static const std::shared_ptr<Mesh> mesh = Mesh::Sphere(0.5f, 12);
    return mesh;
}

void QuadMeshBuilder::AddQuad(const Vector3& corner, const Vector3& tangent, const Vector3& up,
                              float width, float height, const engine::Vector2& uvFrom,
                              const engine::Vector2& uvTo) {
    const auto first = static_cast<uint32_t>(mesh_->vertices.size());
    // The triangles below wind in the same sense as this cross product; swapping tangent and up
    // turns the quad to face the other way.
    const Vector3 normal = Vector3::Cross(tangent, up).normalized();
    const Vector3 along = tangent * width;
    const Vector3 rise = up * height;
    mesh_->vertices.insert(mesh_->vertices.end(),
                           {corner, corner + along, corner + along + rise, corner + rise});
    mesh_->normals.insert(mesh_->normals.end(), 4, normal);
    // Corners go along the tangent, then up, so u follows the width and v the height.
    mesh_->uvs.insert(mesh_->uvs.end(), {uvFrom, {uvTo.x, uvFrom.y}, uvTo, {uvFrom.x, uvTo.y}});
    mesh_->triangles.insert(mesh_->triangles.end(),
                            {first, first + 1, first + 2, first, first + 2, first + 3});
}

void QuadMeshBuilder::AddFlat(const GroundRect& area, float y) {
    // Along z then up x: cross((0,0,1), (1,0,0)) points up.
    AddQuad({area.minX, y, area.minZ}, Vector3::forward(), Vector3::right(), area.depth(),
            area.width());
}

std::shared_ptr<Mesh> QuadMeshBuilder::Build(const std::string& name) {
    std::shared_ptr<Mesh> built = std::move(mesh_);
    // The move leaves mesh_ null, so the next AddQuad needs this new mesh.
    mesh_ = std::make_shared<Mesh>();
    built->name = name;
    built->RecalculateBounds();
    return built;
}

// With 4 m per tile, a point at x = 10, y = 3 on a wall facing z gets (2.5, 0.75), so tiles keep
// their size on pieces of different sizes. The tile size must not be zero. Vertices without a
// normal are treated as facing up.
void ProjectWorldUvs(Mesh& mesh, float metresPerTile) {
    const float perMetre = 1.0f / metresPerTile;
    mesh.uvs.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3& p = mesh.vertices[i];
        const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        const float ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
        // Walls read across then up; tops and bottoms read x then z.
        const engine::Vector2 flat = ay >= ax && ay >= az ? engine::Vector2(p.x, p.z)
                                     : ax >= az           ? engine::Vector2(p.z, p.y)
                                                          : engine::Vector2(p.x, p.y);
        mesh.uvs[i] = flat * perMetre;
    }
}

}  // namespace city
