/*
 * Builds vehicle body meshes out of subdivided boxes and registers them, with the vehicle
 * materials, by name. `RegisterVehicleAssets` describes each body by its sizes, `BodyWithCabin`
 * stacks a lower box, four pillars and a roof, and `SubdividedBox` makes each of those from six
 * flat grids. Each box is built around its own origin and moved into place as it is appended. The
 * boxes share one mesh, but their vertices are not merged.
 */
#include "vehicles/vehicle_assets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/assets.h"
#include "platform/render/material.h"

using engine::Vector2;
using engine::Vector3;

namespace {
// Cells are at most 0.4 m long. `Damage` moves only vertices within its range of the impact, 0.5 m
// by default, so a coarser grid on a dented body could leave a hit with no vertex to move.
constexpr float kBodyCellsPerMetre = 2.5f;

// Looking for the name first keeps a repeated registration from building the mesh again or
// replacing the one already there.
void AddMesh(const char* name, const BodyShape& shape) {
    if (engine::AssetLibrary<engine::Mesh>::Find(name)) {
        return;
    }
    std::shared_ptr<engine::Mesh> mesh = BodyWithCabin(shape, kBodyCellsPerMetre);
    mesh->name = name;
    engine::AssetLibrary<engine::Mesh>::Add(name, mesh);
}

// Appends `part` moved by `offset` to `mesh`.
void Append(engine::Mesh& mesh, const engine::Mesh& part, const Vector3& offset) {
    // The part's indices count from its own first vertex: with 18 vertices already in the mesh,
    // its index 3 becomes 21.
    const auto first = static_cast<uint32_t>(mesh.vertices.size());
    for (size_t i = 0; i < part.vertices.size(); ++i) {
        mesh.vertices.push_back(part.vertices[i] + offset);
        mesh.normals.push_back(part.normals[i]);
        mesh.uvs.push_back(part.uvs[i]);
    }
    for (uint32_t index : part.triangles) {
        mesh.triangles.push_back(first + index);
    }
}

// Rounds up, so a cell is no longer than asked for: 1.8 m at 2.5 cells per metre is 4.5, so 5. The
// minimum of 1 keeps `AddFace` from dividing by zero on a flat side.
int Cells(float length, float cellsPerMetre) {
    return std::max(1, static_cast<int>(std::ceil(length * cellsPerMetre)));
}

// One face: a grid spanned by `across` and `up` (full edge vectors) around `centre`, facing
// cross(up, across), which the callers choose to point outwards.
void AddFace(engine::Mesh& mesh, const Vector3& centre, const Vector3& across, const Vector3& up,
             float cellsPerMetre) {
    const int columns = Cells(across.magnitude(), cellsPerMetre);
    const int rows = Cells(up.magnitude(), cellsPerMetre);
    const Vector3 normal = Vector3::Cross(up, across).normalized();
    const auto first = static_cast<uint32_t>(mesh.vertices.size());
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            const float u = static_cast<float>(column) / columns;
            const float v = static_cast<float>(row) / rows;
            mesh.vertices.push_back(centre + across * (u - 0.5f) + up * (v - 0.5f));
            mesh.normals.push_back(normal);
            mesh.uvs.push_back(Vector2(u, v));
        }
    }
    const auto stride = static_cast<uint32_t>(columns + 1);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const uint32_t a = first + static_cast<uint32_t>(row) * stride + column;
            const uint32_t b = a + stride;
            // Two triangles per cell, wound the same way round as the face normal; with 5 columns
            // the first cell gives 0, 6, 7 and 0, 7, 1.
            mesh.triangles.insert(mesh.triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    }
}
}  // namespace

std::shared_ptr<engine::Mesh> SubdividedBox(const Vector3& size, float cellsPerMetre) {
    auto mesh = std::make_shared<engine::Mesh>();
    const Vector3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    // Here up is y and across is z, and cross(y, z) is +x, outwards; negating just one of the two
    // would turn the face inside out.
    AddFace(*mesh, x * 0.5f, z, y, cellsPerMetre);
    AddFace(*mesh, x * -0.5f, z * -1.0f, y, cellsPerMetre);
    AddFace(*mesh, y * 0.5f, x, z, cellsPerMetre);
    AddFace(*mesh, y * -0.5f, x, z * -1.0f, cellsPerMetre);
    AddFace(*mesh, z * 0.5f, x * -1.0f, y, cellsPerMetre);
    AddFace(*mesh, z * -0.5f, x, y, cellsPerMetre);
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<engine::Mesh> BodyWithCabin(const BodyShape& shape, float cellsPerMetre) {
    auto mesh = std::make_shared<engine::Mesh>();
    const Vector3& lower = shape.lowerSize;
    // Centres the whole height on the origin: a lower part 0.5 high and a cabin 0.72 high run from
    // -0.61 to 0.61, with the waist at -0.11.
    const float bottom = -0.5f * (lower.y + shape.cabinSize.y);
    const float waist = bottom + lower.y;
    Append(*mesh, *SubdividedBox(lower, cellsPerMetre), Vector3(0, bottom + lower.y * 0.5f, 0));
    // The cabin: a roof on four pillars, open between them so the seats can be seen.
    const Vector3& cabin = shape.cabinSize;
    const float pillarHeight = cabin.y - shape.roofThickness;
    const Vector3 roof(cabin.x, shape.roofThickness, cabin.z);
    Append(*mesh, *SubdividedBox(roof, cellsPerMetre),
           Vector3(0, waist + cabin.y - roof.y * 0.5f, shape.cabinCentreZ));
    const Vector3 pillar(shape.pillarWidth, pillarHeight, shape.pillarWidth);
    for (float side : {-1.0f, 1.0f}) {
        for (float end : {-1.0f, 1.0f}) {
            // Taking off the pillar's width before halving puts the pillars' outer faces in line
            // with the roof's edges.
            const Vector3 corner((cabin.x - pillar.x) * 0.5f * side, waist + pillarHeight * 0.5f,
                                 shape.cabinCentreZ + (cabin.z - pillar.z) * 0.5f * end);
            Append(*mesh, *SubdividedBox(pillar, cellsPerMetre), corner);
        }
    }
    mesh->RecalculateBounds();
    return mesh;
}

void RegisterVehicleAssets() {
    using engine::BlendMode;
    using engine::Color;
    using engine::ShadingModel;
    engine::Material::Register("Vehicle Paint Red", Color(0.75f, 0.08f, 0.06f), ShadingModel::Lit);
    engine::Material::Register("Vehicle Paint Blue", Color(0.1f, 0.25f, 0.7f), ShadingModel::Lit);
    engine::Material::Register("Vehicle Paint Black", Color(0.08f, 0.08f, 0.09f),
                               ShadingModel::Lit);
    engine::Material::Register("Vehicle Burnt", Color(0.12f, 0.1f, 0.09f), ShadingModel::Lit);
    engine::Material::Register("Vehicle Tyre", Color(0.05f, 0.05f, 0.05f), ShadingModel::Lit);
    engine::Material::Register("Vehicle Brake Light", Color(1.0f, 0.05f, 0.02f),
                               ShadingModel::Unlit);
    engine::Material::Register("Vehicle Skid", Color(0.05f, 0.05f, 0.05f, 0.8f),
                               ShadingModel::Unlit, BlendMode::Transparent);
    engine::Material::Register("Vehicle Smoke", Color(0.35f, 0.35f, 0.35f, 0.6f),
                               ShadingModel::Unlit, BlendMode::Transparent);
    engine::Material::Register("Vehicle Fire", Color(1.0f, 0.55f, 0.1f), ShadingModel::Unlit,
                               BlendMode::Additive);
    AddMesh("Vehicle Car Body", BodyShape{{1.8f, 0.5f, 4.2f}, {1.6f, 0.72f, 2.0f}, -0.1f});
    AddMesh("Vehicle Van Body", BodyShape{{2.0f, 0.75f, 4.8f}, {1.9f, 0.6f, 4.4f}, 0.0f});
}
