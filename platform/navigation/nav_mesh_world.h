#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/bounds.h"
#include "platform/core/layers.h"
#include "platform/core/system.h"
#include "platform/math/math.h"
#include "platform/navigation/nav_mesh_debug.h"
#include "platform/navigation/nav_mesh_geometry.h"
#include "platform/navigation/nav_mesh_types.h"

namespace engine {

class NavMeshAgent;
namespace detail {
struct NavMeshState;
class NavSurface;
struct SearchSpace;
struct ContextSpaces;
}  // namespace detail

// Search state for point and path queries run on a job thread. Each thread passes its own
// context, and queries with different contexts may run at once while nothing bakes, clears
// or moves an agent. The first query on a mesh sets the context up (allocating); later ones
// reuse it. Results are the same as those of the main thread's queries.
class NavMeshQueryContext {
  public:
    NavMeshQueryContext();
    ~NavMeshQueryContext();
    NavMeshQueryContext(NavMeshQueryContext&&) noexcept;
    NavMeshQueryContext& operator=(NavMeshQueryContext&&) noexcept;

  private:
    friend class NavMeshWorld;
    // The space for the surface's mesh of `meshVersion`; nullptr when Detour fails.
    const detail::SearchSpace* SpaceFor(const detail::NavSurface& surface, uint64_t meshVersion);
    std::unique_ptr<detail::ContextSpaces> spaces_;
};

// The scene's navigation meshes (on Recast/Detour), one per agent type, baked in tiles (on a
// few threads; the result does not depend on how many). A loaded scene's mesh is baked from
// its static colliders when first needed: at the end of the load when agents are enabled,
// else at the first query or agent enabled later; it covers only where agents walk (see
// BakeWhereAgentsWalk), so a scene without agents bakes nothing. Bakes report their progress
// (engine::Progress). Queries
// take an area mask and the agent type (0 by default) and fail cleanly on non-finite input
// or when no mesh is baked. Query limits: a path crosses at most kMaxPathPolygons polygons,
// and path searches visit at most kMaxSearchNodes polygons (enough for a city-sized mesh).
// Start and goal points are mapped onto the mesh within the agent type's height.
class NavMeshWorld : public System {
  public:
    static constexpr int kMaxPathPolygons = 8192;
    static constexpr int kMaxSearchNodes = 65535;
    // Path searches first try a pool of this many nodes and use the full one only when it
    // runs out, so short paths do not pay for clearing the large pool.
    static constexpr int kQuickSearchNodes = 2048;
    static constexpr int kMaxBakeThreads = 4;

    NavMeshWorld();
    // Also takes in the agents already enabled in the scene and bakes its static colliders.
    explicit NavMeshWorld(Scene& scene);
    ~NavMeshWorld() override;
    NavMeshWorld(const NavMeshWorld&) = delete;
    NavMeshWorld& operator=(const NavMeshWorld&) = delete;

    // Scene-set configuration.
    // Agent types to bake, distinct ids; invalid settings are refused (returns false).
    bool SetAgentTypes(const std::vector<NavMeshBuildSettings>& types);
    const std::vector<NavMeshBuildSettings>& agentTypes() const { return agentTypes_; }
    // Static colliders on these layers are walkable surface; on other layers they only block.
    LayerMask walkableLayers = LayerMask::All();
    // Bake a loaded scene's mesh when it is first needed (see the class comment).
    bool bakeOnSceneLoad = true;
    // Metres, > 0: without bake volumes the mesh covers squares of this half-size around the
    // agents (an agent enabled outside them later grows the mesh).
    float agentBakeRadius = 100.0f;
    // Threads a bake may use, clamped to [1, kMaxBakeThreads]; more threads than cores
    // only adds switching.
    int bakeThreads = kMaxBakeThreads;

    // Bakes every agent type from the geometry, replacing earlier meshes. False (logged)
    // when the geometry is empty or a bake fails; agents are placed on the new meshes.
    bool Bake(const NavMeshGeometry& geometry);
    // Only tiles overlapping one of the regions (x and z; all when empty) are built.
    bool Bake(const NavMeshGeometry& geometry, const std::vector<Bounds>& regions);
    // Bakes from the static colliders (non-trigger, without a rigid body, enabled, on active
    // objects) of the scene, over the whole scene.
    bool BakeFromScene(Scene& scene);
    // Bakes the scene's static colliders where agents can walk: inside the scene's enabled
    // NavMeshBakeVolumes when it has any, else around its enabled agents (agentBakeRadius),
    // else over the whole scene.
    bool BakeWhereAgentsWalk(Scene& scene);
    void Clear();
    // True between a scene load and the bake it asks for.
    bool bakePending() const { return bakePending_; }
    // Observers: they never start a pending bake.
    bool HasMesh(int agentTypeID = 0) const;
    // Seconds of wall-clock time the last bake took.
    float lastBakeSeconds() const { return lastBakeSeconds_; }
    int TileCount(int agentTypeID = 0) const;
    int PolygonCount(int agentTypeID = 0) const;
    // Increases with every bake and clear; agents re-place themselves when it changes.
    uint64_t meshVersion() const { return meshVersion_; }

    // The Euclidean nearest mesh point within the sphere of maxDistance metres around point.
    bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask,
                        int agentTypeID = 0) const;
    // A path from `from` to `to`; returns whether the status is not invalid.
    bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path,
                       int agentTypeID = 0) const;
    // The same two queries for job threads, each with its own context. They never run a
    // pending bake: with one pending (bakePending) they find nothing.
    bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask,
                        int agentTypeID, NavMeshQueryContext& context) const;
    bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path,
                       int agentTypeID, NavMeshQueryContext& context) const;
    // The mesh boundary point nearest (horizontally) to the point's projection onto the mesh,
    // searched over the connected mesh around it; distance is from that projection, and the
    // normal is horizontal, unit and points into the mesh (at a corner, towards the point).
    bool FindClosestEdge(const Vector3& point, NavMeshHit& hit, int areaMask,
                         int agentTypeID = 0) const;
    // Walks a ray over the mesh from source towards target (horizontally). True when the
    // mesh boundary stops it first: hit is where it leaves the mesh, with the edge's inward
    // normal. Otherwise false and hit is the target's point on the mesh. A source off the
    // mesh returns true with no hit position.
    bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask,
                 int agentTypeID = 0) const;
    // A random mesh point, polygons weighted by area (uses engine::Random).
    bool RandomPoint(NavMeshHit& hit, int areaMask, int agentTypeID = 0) const;

    // Seconds agents look ahead for avoidance, >= 0 (stored; default 2).
    float avoidancePredictionTime() const { return avoidancePredictionTime_; }
    void SetAvoidancePredictionTime(float seconds);  // negative or non-finite refused

    // Polygons of a mesh for the debug overlay (empty without a mesh), built on first use;
    // the reference stays valid until the next bake or clear.
    const NavMeshDebugData& DebugData(int agentTypeID = 0) const;

    // Agents report here from their enable and disable calls.
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    int agentCount() const;

    void BeginFrame(Scene& scene) override;
    // With bakeOnSceneLoad the old meshes go before the new scene's agents are enabled, so
    // they are placed on the new scene's mesh only.
    void SceneUnloading(Scene& scene) override;
    void SceneLoaded(Scene& scene) override;

    // Internal state for the module's own sources and benchmarks.
    detail::NavMeshState& state() { return *state_; }
    const detail::NavMeshState& state() const { return *state_; }
    // The mesh of an agent type for a query, after running a pending bake; nullptr if none.
    const detail::NavSurface* QuerySurface(int agentTypeID) const;

  private:
    void BakePendingNow();
    bool Covers(const Vector3& point) const;
    std::vector<Bounds> AgentRegions() const;

    std::unique_ptr<detail::NavMeshState> state_;
    std::vector<NavMeshBuildSettings> agentTypes_;
    float avoidancePredictionTime_ = 2.0f;
    float lastBakeSeconds_ = 0.0f;
    uint64_t meshVersion_ = 1;
    Scene* scene_ = nullptr;  // the scene whose load asked for the pending bake
    bool bakePending_ = false;
    bool loading_ = false;       // between SceneUnloading and SceneLoaded
    bool aroundAgents_ = false;  // the last bake covered only the agents' squares
    std::vector<Bounds> bakedRegions_;
};

}  // namespace engine
