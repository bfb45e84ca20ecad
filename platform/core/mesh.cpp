/*
 * Derives bounds and normals from a mesh's vertex and index arrays, and builds the stock shapes.
 * The cube and plane are assembled from separate quads through AddQuad, while the sphere and
 * capsule share one ring-by-ring generator, RoundMesh. Shapes write their normals directly while
 * adding vertices and finish with RecalculateBounds, since the box is stored and does not follow
 * changes to `vertices`. Neither recalculation raises the version; that is left to MarkChanged.
 */
#include "platform/core/mesh.h"

#include <cmath>

namespace engine {

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 low = vertices.front();
    Vector3 high = vertices.front();
    for (const Vector3& vertex : vertices) {
        low = Vector3::Min(low, vertex);
        high = Vector3::Max(high, vertex);
    }
    bounds_.SetMinMax(low, high);
}

// Triangles sharing a vertex index are blended, while corners duplicated at the same position, as
// in AddQuad, stay separate and keep hard edges.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero());
    // The bound `i + 2` leaves out one or two leftover indices at the end; a triangle with an
    // index past the vertices is skipped below.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
            continue;
        }
        // A triangle (a, b, c) faces the side that cross(b - a, c - a) points to.
        const Vector3 weighted =
            Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // The cross product is twice as long as the triangle's area, so adding it before
        // normalising lets larger triangles count for more.
        normals[a] += weighted;
        normals[b] += weighted;
        normals[c] += weighted;
    }
    for (Vector3& normal : normals) {
        normal = normal.normalized();
    }
}

namespace {

// The visible side is cross(across, along), so swapping the two edges flips the quad. With along
// (1, 0, 0) and across (0, 1, 0) the normal is (0, 0, -1), as on the cube's front.
void AddQuad(Mesh& mesh, const Vector3& corner, const Vector3& along, const Vector3& across) {
    // Taken before the corners are added, so the indices below point at this quad's own four
    // vertices.
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    const Vector3 normal = Vector3::Cross(across, along).normalized();
    const Vector3 corners[4] = {corner, corner + across, corner + along + across, corner + along};
    const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        mesh.vertices.push_back(corners[i]);
        mesh.normals.push_back(normal);
        mesh.uvs.push_back(uvs[i]);
    }
    // Both triangles, (0, 1, 2) and (0, 2, 3), wind the same way and agree with the stored normal.
    for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) {
        mesh.triangles.push_back(base + index);
    }
}

// Latitude-longitude sphere, optionally split at the equator and pulled apart by `stretch`
// (a capsule).
std::shared_ptr<Mesh> RoundMesh(const char* name, float radius, float stretch, int segments) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    // The minimums keep the shape solid for tiny or negative counts. With 16 segments there are 8
    // bands and 16 sides, giving 9 * 17 = 153 vertices.
    const int rings = std::max(segments / 2, 2);
    const int sides = std::max(segments, 3);
    for (int ring = 0; ring <= rings; ++ring) {
        const float polar = Mathf::PI * static_cast<float>(ring) / static_cast<float>(rings);
        const float y = std::cos(polar);
        const float ringRadius = std::sin(polar);
        const float offset = y >= 0.0f ? stretch : -stretch;
        // The last column repeats the first one's position because the texture seam needs both u =
        // 0 and u = 1 there.
        for (int side = 0; side <= sides; ++side) {
            const float azimuth =
                2.0f * Mathf::PI * static_cast<float>(side) / static_cast<float>(sides);
            const Vector3 normal(ringRadius * std::sin(azimuth), y, ringRadius * std::cos(azimuth));
            // Stretch shifts the position only; the normal remains that of the sphere.
            mesh->vertices.push_back(normal * radius + Vector3(0, offset, 0));
            mesh->normals.push_back(normal);
            mesh->uvs.emplace_back(static_cast<float>(side) / static_cast<float>(sides),
                                   1.0f - static_cast<float>(ring) / static_cast<float>(rings));
        }
    }
    const auto stride = static_cast<uint32_t>(sides + 1);
    for (uint32_t ring = 0; ring < static_cast<uint32_t>(rings); ++ring) {
        for (uint32_t side = 0; side < static_cast<uint32_t>(sides); ++side) {
            // Each ring holds sides + 1 vertices, so `b` lies directly below `a`. With 16 sides,
            // ring 1 and side 0 give a = 17 and b = 34.
            const uint32_t a = ring * stride + side;
            const uint32_t b = a + stride;
            mesh->triangles.insert(mesh->triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

// Faces share no vertices, so the cube has 24 of them and each face keeps its own flat normal and
// full texture square.
std::shared_ptr<Mesh> Mesh::Cube(float size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Cube";
    const float h = size * 0.5f;
    AddQuad(*mesh, {-h, -h, -h}, {size, 0, 0}, {0, size, 0});  // front (-z)
    AddQuad(*mesh, {h, -h, h}, {-size, 0, 0}, {0, size, 0});   // back (+z)
    AddQuad(*mesh, {-h, -h, h}, {0, 0, -size}, {0, size, 0});  // left (-x)
    AddQuad(*mesh, {h, -h, -h}, {0, 0, size}, {0, size, 0});   // right (+x)
    AddQuad(*mesh, {-h, h, -h}, {size, 0, 0}, {0, 0, size});   // top (+y)
    AddQuad(*mesh, {-h, -h, h}, {size, 0, 0}, {0, 0, -size});  // bottom (-y)
    mesh->RecalculateBounds();
    return mesh;
}

// Each cell is a quad of its own with the whole texture on it, so 10 divisions give 100 cells and
// 400 vertices. The surface faces +y, and fewer than one division counts as one.
std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int divisions) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Plane";
    const int cells = std::max(divisions, 1);
    const float stepX = width / static_cast<float>(cells);
    const float stepZ = depth / static_cast<float>(cells);
    for (int x = 0; x < cells; ++x) {
        for (int z = 0; z < cells; ++z) {
            const Vector3 corner(-width * 0.5f + stepX * static_cast<float>(x), 0,
                                 -depth * 0.5f + stepZ * static_cast<float>(z));
            AddQuad(*mesh, corner, {stepX, 0, 0}, {0, 0, stepZ});
        }
    }
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments) {
    return RoundMesh("Sphere", radius, 0.0f, segments);
}

// `height` includes both round ends: radius 0.5 and height 2 give a stretch of 0.5, reaching from
// y = -1 to 1. A height below twice the radius yields a plain sphere.
std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
    return RoundMesh("Capsule", radius, std::max(height * 0.5f - radius, 0.0f), segments);
}

}  // namespace engine
