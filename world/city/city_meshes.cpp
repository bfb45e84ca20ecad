#include "world/city/city_meshes.h"

#include "platform/render/mesh_shapes.h"

namespace city {

using engine::Mesh;
using engine::Vector3;

std::shared_ptr<Mesh> SharedMeshes::Cube() {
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
                              float width, float height) {
    const auto first = static_cast<uint32_t>(mesh_->vertices.size());
    const Vector3 normal = Vector3::Cross(tangent, up).normalized();
    const Vector3 along = tangent * width;
    const Vector3 rise = up * height;
    mesh_->vertices.insert(mesh_->vertices.end(),
                           {corner, corner + along, corner + along + rise, corner + rise});
    mesh_->normals.insert(mesh_->normals.end(), 4, normal);
    mesh_->uvs.insert(mesh_->uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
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
    mesh_ = std::make_shared<Mesh>();
    built->name = name;
    built->RecalculateBounds();
    return built;
}

}  // namespace city
