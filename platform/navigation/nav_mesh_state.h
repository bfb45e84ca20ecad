#pragma once
// Internal to the navigation module and its benchmarks: the Detour objects behind
// NavMeshWorld. Gameplay code never includes this header.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/bounds.h"
#include "platform/math/math.h"
#include "platform/navigation/nav_mesh_debug.h"
#include "platform/navigation/nav_mesh_geometry.h"
#include "platform/navigation/nav_mesh_types.h"
#include "platform/navigation/nav_mesh_world.h"

namespace engine {
class NavMeshAgent;
}

namespace engine::detail {

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

// A mesh point found by a query: its polygon and position.
struct MeshPoint {
    dtPolyRef polygon = 0;
    Vector3 position;
    float distance = Mathf::Infinity;
};

// The Detour query objects and buffers one thread's point and path searches write. The
// surface's own serve the main thread (NavSurface::MainSpace); a job thread brings its own,
// made by NavSurface::MakeSpace, so searches on different threads never share one.
struct SearchSpace {
    dtNavMeshQuery* query = nullptr;       // full node pool
    dtNavMeshQuery* quickQuery = nullptr;  // small node pool, tried first by path searches
    std::vector<dtPolyRef>* polygons = nullptr;
    std::vector<float>* cornerVertices = nullptr;
    std::vector<dtPolyRef>* candidates = nullptr;
    dtQueryFilter* filter = nullptr;

    dtQueryFilter& Filter(int areaMask) const;
};

// A search space with storage of its own, for one job thread and one surface.
struct OwnedSearchSpace {
    const dtNavMesh* mesh = nullptr;  // the mesh its queries were set up for
    std::unique_ptr<dtNavMeshQuery, NavMeshDeleter> query;
    std::unique_ptr<dtNavMeshQuery, NavMeshDeleter> quickQuery;
    std::vector<dtPolyRef> polygons;
    std::vector<float> cornerVertices;
    std::vector<dtPolyRef> candidates;
    dtQueryFilter filter;

    SearchSpace Space() {
        return {query.get(), quickQuery.get(), &polygons, &cornerVertices, &candidates, &filter};
    }
};

// One agent type's baked mesh with its query object and the reused query buffers.
class NavSurface {
  public:
    NavMeshBuildSettings settings;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, NavMeshDeleter> query;
    // A query with a small node pool, tried first by path searches: clearing the full pool
    // costs more than most searches, and a search that runs out here is redone on `query`.
    std::unique_ptr<dtNavMeshQuery, NavMeshDeleter> quickQuery;
    int tileCount = 0;
    int polygonCount = 0;
    Bounds bounds;                                // around the baked geometry
    std::unique_ptr<NavMeshDebugData> debugData;  // built on first request

    // Which tiles a bake builds, and who hears how far it got.
    struct BakeScope {
        // Only tiles whose footprint (x and z) overlaps one of these are built; all when empty.
        std::vector<Bounds> regions;
        // Called on the baking thread with the fraction of tiles built, (0, 1].
        std::function<void(float)> progress;
    };
    // Builds the tiles from the geometry on up to maxThreads threads; false when nothing
    // could be built.
    bool Bake(const NavMeshGeometry& geometry, int maxThreads, const BakeScope& scope);

    // The Euclidean nearest point on polygons passing the mask within radius of point.
    MeshPoint Nearest(const Vector3& point, float radius, int areaMask) const;
    MeshPoint Nearest(const Vector3& point, float radius, int areaMask,
                      const SearchSpace& space) const;
    // The main thread's search space: the members below.
    SearchSpace MainSpace() const;
    // Sets `owned` up for this surface's mesh unless it already is; false when Detour fails.
    bool MakeSpace(OwnedSearchSpace& owned) const;
    // Moves a point on `from.polygon` towards target along the surface, the height taken
    // from the mesh.
    MeshPoint MoveAlong(const MeshPoint& from, const Vector3& target, int areaMask) const;
    // The surface height under a point inside the polygon (the polygon's nearest point's
    // height when the point lies on its border).
    float HeightAt(dtPolyRef polygon, const Vector3& point) const;
    int AreaFlag(dtPolyRef polygon) const;
    // Radius within which start and goal points are mapped onto the mesh.
    float MappingRadius() const { return settings.agentHeight; }

    dtQueryFilter& Filter(int areaMask) const;

    // Connected regions of the whole mesh (every area passable), labelled after a bake. Two
    // polygons in different regions have no path between them under any area mask.
    void LabelRegions();
    int RegionOf(dtPolyRef polygon) const;
    // Area flags of every polygon present, or-ed together.
    int presentAreas = 0;
    std::vector<std::vector<dtPolyRef>> regionPolygons;

    // Reused buffers (queries run on one thread).
    mutable std::vector<dtPolyRef> polygons;
    mutable std::vector<float> cornerVertices;
    mutable std::vector<dtPolyRef> candidates;
    mutable std::vector<std::pair<float, dtPolyRef>> open;
    mutable std::vector<dtPolyRef> visited;

  private:
    mutable dtQueryFilter filter_;
    std::vector<std::vector<int>> regionOf_;  // [tile index][polygon index]
};

// A query context's spaces, one per surface it has searched.
struct ContextSpaces {
    uint64_t meshVersion = 0;
    std::vector<std::pair<const NavSurface*, std::unique_ptr<OwnedSearchSpace>>> owned;
    std::vector<SearchSpace> spaces;  // parallel to `owned`
};

struct NavMeshState {
    std::vector<std::unique_ptr<NavSurface>> surfaces;
    std::vector<NavMeshAgent*> agents;

    NavSurface* Find(int agentTypeID) const {
        for (const auto& surface : surfaces) {
            if (surface->settings.agentTypeID == agentTypeID) {
                return surface.get();
            }
        }
        return nullptr;
    }
};

inline void ToArray(const Vector3& v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline Vector3 FromArray(const float* v) {
    return Vector3(v[0], v[1], v[2]);
}

}  // namespace engine::detail
