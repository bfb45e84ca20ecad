// Tiled baking: each tile is voxelised from the triangles and solid boxes that overlap it
// (plus a border, so tiles join seamlessly), filtered for clearance, climb and radius, and
// turned into Detour polygons with detail triangles for the surface height.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "platform/core/log.h"
#include "platform/navigation/nav_mesh_state.h"

namespace engine::detail {
namespace {

// Polygons a point search's box usually holds at most; more only grow the buffer.
constexpr size_t kReservedCandidates = 512;

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Recast reserves area 0 for "not walkable", so navigation area k is Recast area k + 1.
unsigned char RecastArea(uint8_t areaCode) {
    return areaCode == NavMeshGeometry::kNotWalkable ? RC_NULL_AREA
                                                     : static_cast<unsigned char>(areaCode + 1);
}

int NextPowerOfTwoBits(unsigned int value) {
    int bits = 0;
    while ((1u << bits) < value) {
        ++bits;
    }
    return bits;
}

// A solid box made ready for column tests: its frame inverted once, its footprint, and
// which of its faces are walkable tops.
struct PreparedBox {
    const NavMeshGeometry::SolidBox* box;
    Vector3 localUp;  // world up in the box's frame
    Quaternion inverse;
    float minX, maxX, minZ, maxZ;
    float height;             // world metres from the lowest corner to the highest
    bool walkableFace[3][2];  // [axis][positive side]
};

// The per-tile inputs: which triangles and boxes touch a tile, and the shared voxel settings.
struct BakeInput {
    explicit BakeInput(const NavMeshGeometry& source) : geometry(source) {}
    const NavMeshGeometry& geometry;
    std::vector<float> vertices;             // flat xyz
    std::vector<unsigned char> recastAreas;  // per triangle, after the slope test
    std::vector<std::vector<int>> tileTriangles;
    std::vector<PreparedBox> boxes;
    int tilesX = 0;
    int tilesZ = 0;
    float originX = 0.0f;
    float originZ = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    float tileWorld = 0.0f;
    float cosSlope = 0.0f;
    rcConfig config{};
};

rcConfig MakeConfig(const NavMeshBuildSettings& s) {
    rcConfig c{};
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.walkableSlopeAngle = s.agentSlope;
    // Whole numbers of cells stay whole despite float division (2 / 0.1 is not quite 20).
    constexpr float kRounding = 1e-3f;
    // Recast keeps a span only when the room above it exceeds walkableHeight, and a walkable
    // span's top lies a cell above its surface (see BuildTile); two cells less make a
    // clearance of exactly the agent's height walkable.
    c.walkableHeight =
        std::max(1, static_cast<int>(std::ceil(s.agentHeight / s.cellHeight - kRounding)) - 2);
    c.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight + kRounding));
    // Rasterised obstacles already reach up to one cell beyond their faces, so the erosion is
    // half a cell shorter than the radius: edges then sit at the radius on average.
    c.walkableRadius =
        std::max(0, static_cast<int>(std::ceil(s.agentRadius / s.cellSize - 0.5f - kRounding)));
    c.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    c.maxSimplificationError = 1.3f;
    c.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    c.mergeRegionArea = static_cast<int>(20.0f / (s.cellSize * s.cellSize));
    c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    c.tileSize = s.tileSize;
    c.borderSize = c.walkableRadius + 3;
    c.width = c.tileSize + 2 * c.borderSize;
    c.height = c.width;
    c.detailSampleDist = 6.0f * s.cellSize;
    c.detailSampleMaxError = s.cellHeight;
    return c;
}

void ClassifyTriangles(BakeInput& in) {
    const auto& vertices = in.geometry.vertices();
    const auto& indices = in.geometry.indices();
    const auto& areas = in.geometry.triangleAreas();
    in.recastAreas.resize(areas.size());
    for (size_t t = 0; t < areas.size(); ++t) {
        const Vector3& a = vertices[indices[3 * t]];
        const Vector3 normal =
            Vector3::Cross(vertices[indices[3 * t + 1]] - a, vertices[indices[3 * t + 2]] - a)
                .normalized();
        in.recastAreas[t] = normal.y > in.cosSlope ? RecastArea(areas[t]) : RC_NULL_AREA;
    }
}

void BucketTriangles(BakeInput& in) {
    const auto& vertices = in.geometry.vertices();
    const auto& indices = in.geometry.indices();
    const float border = in.config.borderSize * in.config.cs;
    in.tileTriangles.assign(static_cast<size_t>(in.tilesX) * in.tilesZ, {});
    for (int t = 0; t < in.geometry.triangleCount(); ++t) {
        Vector3 low = vertices[indices[3 * t]];
        Vector3 high = low;
        for (int k = 1; k < 3; ++k) {
            low = Vector3::Min(low, vertices[indices[3 * t + k]]);
            high = Vector3::Max(high, vertices[indices[3 * t + k]]);
        }
        const auto tileOf = [&](float value, float origin, int count) {
            return std::clamp(static_cast<int>(std::floor((value - origin) / in.tileWorld)), 0,
                              count - 1);
        };
        const int x0 = tileOf(low.x - border, in.originX, in.tilesX);
        const int x1 = tileOf(high.x + border, in.originX, in.tilesX);
        const int z0 = tileOf(low.z - border, in.originZ, in.tilesZ);
        const int z1 = tileOf(high.z + border, in.originZ, in.tilesZ);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                in.tileTriangles[static_cast<size_t>(z) * in.tilesX + x].push_back(t);
            }
        }
    }
}

PreparedBox PrepareBox(const NavMeshGeometry::SolidBox& box, float cosSlope) {
    PreparedBox p{&box, {}, Quaternion::Inverse(box.rotation), 0, 0, 0, 0, 0, {}};
    p.localUp = p.inverse * Vector3::up();
    p.minX = p.minZ = Mathf::Infinity;
    p.maxX = p.maxZ = -Mathf::Infinity;
    float minY = Mathf::Infinity, maxY = -Mathf::Infinity;
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner(i & 1 ? box.halfSize.x : -box.halfSize.x,
                             i & 2 ? box.halfSize.y : -box.halfSize.y,
                             i & 4 ? box.halfSize.z : -box.halfSize.z);
        const Vector3 world = box.center + box.rotation * corner;
        p.minX = std::min(p.minX, world.x);
        p.maxX = std::max(p.maxX, world.x);
        p.minZ = std::min(p.minZ, world.z);
        p.maxZ = std::max(p.maxZ, world.z);
        minY = std::min(minY, world.y);
        maxY = std::max(maxY, world.y);
    }
    p.height = maxY - minY;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            Vector3 normal;
            normal[axis] = side ? 1.0f : -1.0f;
            p.walkableFace[axis][side] = box.walkable && (box.rotation * normal).y > cosSlope;
        }
    }
    return p;
}

// The vertical extent of a box along the line through (x, z), or false when it misses.
bool BoxColumn(const PreparedBox& p, float x, float z, float& bottom, float& top,
               bool& walkableTop) {
    const NavMeshGeometry::SolidBox& box = *p.box;
    const Vector3 origin = p.inverse * (Vector3(x, box.center.y, z) - box.center);
    float enter = -Mathf::Infinity;
    float exit = Mathf::Infinity;
    int exitAxis = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis];
        const float d = p.localUp[axis];
        const float h = box.halfSize[axis];
        if (std::fabs(d) < 1e-6f) {
            if (std::fabs(o) > h) {
                return false;
            }
            continue;
        }
        float t1 = (-h - o) / d;
        float t2 = (h - o) / d;
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        enter = std::max(enter, t1);
        if (t2 < exit) {
            exit = t2;
            exitAxis = axis;
        }
    }
    if (enter > exit) {
        return false;
    }
    bottom = box.center.y + enter;
    top = box.center.y + exit;
    walkableTop = p.walkableFace[exitAxis][p.localUp[exitAxis] > 0.0f ? 1 : 0];
    return true;
}

void FillBoxes(const BakeInput& in, rcContext& context, rcHeightfield& field) {
    const float cs = field.cs;
    const float ch = field.ch;
    const auto cell = [cs](float value, float origin, int count) {
        return std::clamp(static_cast<int>(std::floor((value - origin) / cs)), -1, count);
    };
    for (const PreparedBox& p : in.boxes) {
        const int x0 = std::max(0, cell(p.minX, field.bmin[0], field.width));
        const int x1 = std::min(field.width - 1, cell(p.maxX, field.bmin[0], field.width));
        const int z0 = std::max(0, cell(p.minZ, field.bmin[2], field.height));
        const int z1 = std::min(field.height - 1, cell(p.maxZ, field.bmin[2], field.height));
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                float bottom = 0.0f, top = 0.0f;
                bool walkableTop = false;
                if (!BoxColumn(p, field.bmin[0] + (x + 0.5f) * cs, field.bmin[2] + (z + 0.5f) * cs,
                               bottom, top, walkableTop)) {
                    continue;
                }
                const int low =
                    std::clamp(static_cast<int>(std::floor((bottom - field.bmin[1]) / ch)), 0,
                               RC_SPAN_MAX_HEIGHT);
                const int high = std::clamp(static_cast<int>(std::ceil((top - field.bmin[1]) / ch)),
                                            0, RC_SPAN_MAX_HEIGHT);
                if (low >= high) {
                    continue;
                }
                const unsigned char area = walkableTop ? RecastArea(p.box->area) : RC_NULL_AREA;
                rcAddSpan(&context, field, x, z, static_cast<unsigned short>(low),
                          static_cast<unsigned short>(high), area, in.config.walkableClimb);
            }
        }
    }
}

// Builds one tile's Detour data; empty when the tile holds no walkable surface.
bool BuildTile(const BakeInput& in, int tileX, int tileZ, rcContext& context, unsigned char*& data,
               int& dataSize) {
    const std::vector<int>& triangles =
        in.tileTriangles[static_cast<size_t>(tileZ) * in.tilesX + tileX];
    if (triangles.empty()) {
        return false;
    }
    rcConfig c = in.config;
    const float border = c.borderSize * c.cs;
    c.bmin[0] = in.originX + tileX * in.tileWorld - border;
    c.bmin[1] = in.minY;
    c.bmin[2] = in.originZ + tileZ * in.tileWorld - border;
    c.bmax[0] = in.originX + (tileX + 1) * in.tileWorld + border;
    c.bmax[1] = in.maxY;
    c.bmax[2] = in.originZ + (tileZ + 1) * in.tileWorld + border;

    RecastPtr<rcHeightfield> field(rcAllocHeightfield());
    if (!field ||
        !rcCreateHeightfield(&context, *field, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) {
        return false;
    }
    std::vector<int> tileIndices;
    std::vector<unsigned char> tileAreas;
    tileIndices.reserve(triangles.size() * 3);
    tileAreas.reserve(triangles.size());
    const auto& indices = in.geometry.indices();
    for (int t : triangles) {
        for (int k = 0; k < 3; ++k) {
            tileIndices.push_back(static_cast<int>(indices[3 * t + k]));
        }
        tileAreas.push_back(in.recastAreas[t]);
    }
    if (!rcRasterizeTriangles(&context, in.vertices.data(),
                              static_cast<int>(in.vertices.size() / 3), tileIndices.data(),
                              tileAreas.data(), static_cast<int>(tileAreas.size()), *field,
                              c.walkableClimb)) {
        return false;
    }
    FillBoxes(in, context, *field);
    rcFilterLowHangingWalkableObstacles(&context, c.walkableClimb, *field);
    rcFilterLedgeSpans(&context, c.walkableHeight, c.walkableClimb, *field);
    rcFilterWalkableLowHeightSpans(&context, c.walkableHeight, *field);

    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&context, c.walkableHeight, c.walkableClimb, *field, *compact)) {
        return false;
    }
    field.reset();
    if (!rcErodeWalkableArea(&context, c.walkableRadius, *compact) ||
        !rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, c.borderSize, c.minRegionArea, c.mergeRegionArea)) {
        return false;
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, c.maxSimplificationError, c.maxEdgeLen, *contours,
                         RC_CONTOUR_TESS_WALL_EDGES) ||
        contours->nconts == 0) {
        return false;
    }
    RecastPtr<rcPolyMesh> polygons(rcAllocPolyMesh());
    if (!polygons || !rcBuildPolyMesh(&context, *contours, c.maxVertsPerPoly, *polygons) ||
        polygons->npolys == 0) {
        return false;
    }
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&context, *polygons, *compact, c.detailSampleDist,
                                          c.detailSampleMaxError, *detail)) {
        return false;
    }
    // Recast gives a flat surface a span one cell tall, so its top lies a cell above the
    // surface: lower the whole tile by that cell.
    for (int i = 0; i < detail->nverts; ++i) {
        detail->verts[i * 3 + 1] -= c.ch;
    }
    // Back to navigation areas 0..15, each polygon flagged with its area's bit.
    for (int i = 0; i < polygons->npolys; ++i) {
        const int area = std::max(0, polygons->areas[i] - 1);
        polygons->areas[i] = static_cast<unsigned char>(area);
        polygons->flags[i] = static_cast<unsigned short>(1u << area);
    }

    dtNavMeshCreateParams params{};
    params.verts = polygons->verts;
    params.vertCount = polygons->nverts;
    params.polys = polygons->polys;
    params.polyAreas = polygons->areas;
    params.polyFlags = polygons->flags;
    params.polyCount = polygons->npolys;
    params.nvp = polygons->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = (in.config.walkableHeight + 2) * c.ch;
    params.walkableRadius = in.config.walkableRadius * c.cs;
    params.walkableClimb = in.config.walkableClimb * c.ch;
    params.tileX = tileX;
    params.tileY = tileZ;
    params.tileLayer = 0;
    rcVcopy(params.bmin, polygons->bmin);
    rcVcopy(params.bmax, polygons->bmax);
    params.bmin[1] -= c.ch;
    params.bmax[1] -= c.ch;
    params.cs = c.cs;
    params.ch = c.ch;
    params.buildBvTree = true;
    return dtCreateNavMeshData(&params, &data, &dataSize);
}

// The tiles of the grid whose footprint overlaps one of the regions (every tile without
// regions), in grid order.
std::vector<int> SelectTiles(const BakeInput& in, const std::vector<Bounds>& regions) {
    std::vector<int> selected;
    for (int z = 0; z < in.tilesZ; ++z) {
        for (int x = 0; x < in.tilesX; ++x) {
            const float x0 = in.originX + x * in.tileWorld;
            const float z0 = in.originZ + z * in.tileWorld;
            const bool wanted =
                regions.empty() ||
                std::any_of(regions.begin(), regions.end(), [&](const Bounds& region) {
                    return region.max().x >= x0 && region.min().x <= x0 + in.tileWorld &&
                           region.max().z >= z0 && region.min().z <= z0 + in.tileWorld;
                });
            if (wanted) {
                selected.push_back(z * in.tilesX + x);
            }
        }
    }
    return selected;
}

}  // namespace

bool NavSurface::Bake(const NavMeshGeometry& geometry, int maxThreads, const BakeScope& scope) {
    mesh.reset();
    query.reset();
    tileCount = 0;
    polygonCount = 0;
    if (geometry.empty()) {
        return false;
    }
    BakeInput in(geometry);
    in.config = MakeConfig(settings);
    in.cosSlope = std::cos(settings.agentSlope * Mathf::Deg2Rad);
    bounds = geometry.bounds();
    // Heights are measured from just below the lowest vertex so that surfaces at whole cell
    // heights above it are baked at their height despite rounding.
    in.minY = bounds.min().y - 0.01f * settings.cellHeight;
    bounds.Encapsulate(bounds.min() - Vector3(0.0f, settings.cellHeight, 0.0f));
    in.originX = bounds.min().x;
    in.originZ = bounds.min().z;
    in.maxY = bounds.max().y + settings.agentHeight;
    in.tileWorld = settings.tileSize * settings.cellSize;
    in.tilesX = std::max(1, static_cast<int>(std::ceil(bounds.size().x / in.tileWorld)));
    in.tilesZ = std::max(1, static_cast<int>(std::ceil(bounds.size().z / in.tileWorld)));

    const std::vector<int> selected = SelectTiles(in, scope.regions);
    if (selected.empty()) {
        return false;
    }
    // Detour packs tile and polygon indices into 22 bits of a polygon reference.
    const int tileBits = NextPowerOfTwoBits(static_cast<unsigned>(selected.size()));
    if (tileBits > 16) {
        Log::Error("navigation mesh: too many tiles; raise the cell or tile size");
        return false;
    }
    const int polygonBits = std::min(22 - tileBits, 16);

    in.vertices.reserve(geometry.vertices().size() * 3);
    for (const Vector3& v : geometry.vertices()) {
        in.vertices.insert(in.vertices.end(), {v.x, v.y, v.z});
    }
    ClassifyTriangles(in);
    BucketTriangles(in);
    // A box lower than the agent has no room inside for it, so its faces alone do; only
    // taller boxes need their inside filled.
    for (const auto& box : geometry.boxes()) {
        PreparedBox prepared = PrepareBox(box, in.cosSlope);
        if (prepared.height >= settings.agentHeight) {
            in.boxes.push_back(prepared);
        }
    }

    dtNavMeshParams params{};
    params.orig[0] = in.originX;
    params.orig[1] = in.minY;
    params.orig[2] = in.originZ;
    params.tileWidth = in.tileWorld;
    params.tileHeight = in.tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polygonBits;
    mesh.reset(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        mesh.reset();
        Log::Error("navigation mesh: could not create the tile grid");
        return false;
    }
    // Tiles are independent, so they build on a few threads; they join the mesh in a fixed
    // order, which keeps the result the same whatever the thread count.
    struct BuiltTile {
        unsigned char* data = nullptr;
        int size = 0;
    };
    const int tiles = static_cast<int>(selected.size());
    std::vector<BuiltTile> built(static_cast<size_t>(tiles));
    std::atomic<int> nextTile{0};
    std::atomic<int> doneTiles{0};
    const auto buildTiles = [&](bool reports) {
        rcContext context(false);
        for (int i = nextTile++; i < tiles; i = nextTile++) {
            const int tile = selected[i];
            BuildTile(in, tile % in.tilesX, tile / in.tilesX, context, built[i].data,
                      built[i].size);
            const int done = ++doneTiles;
            if (reports && scope.progress) {
                scope.progress(static_cast<float>(done) / static_cast<float>(tiles));
            }
        }
    };
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                   std::min(maxThreads, tiles));
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back(buildTiles, false);
    }
    buildTiles(true);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (scope.progress) {
        scope.progress(1.0f);  // the last tiles may have been a helper's
    }
    for (BuiltTile& tile : built) {
        if (!tile.data) {
            continue;
        }
        if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(tile.data);
            continue;
        }
        ++tileCount;
    }
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh.get())->getTile(i);
        if (tile && tile->header) {
            polygonCount += tile->header->polyCount;
        }
    }
    if (tileCount == 0) {
        mesh.reset();
        return false;
    }
    query.reset(dtAllocNavMeshQuery());
    quickQuery.reset(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), NavMeshWorld::kMaxSearchNodes)) ||
        !quickQuery ||
        dtStatusFailed(quickQuery->init(mesh.get(), NavMeshWorld::kQuickSearchNodes))) {
        mesh.reset();
        query.reset();
        quickQuery.reset();
        return false;
    }
    LabelRegions();
    polygons.resize(NavMeshWorld::kMaxPathPolygons);
    cornerVertices.resize(3 * (NavMeshWorld::kMaxPathPolygons + 2));
    // Point searches collect the polygons of their box here; room for a city block's worth up
    // front keeps agents' per-frame searches from growing it in play.
    candidates.reserve(kReservedCandidates);
    return true;
}

}  // namespace engine::detail
