/*
 * Keeps one baked mesh per agent type and decides when to bake, over which regions, and which
 * agents to place afterwards. A scene load only marks a bake as pending; it runs at the end of the
 * load if agents are registered, otherwise at the first query or agent added later. All bakes end
 * in the two-argument Bake, which replaces the surfaces, raises the mesh version and then places
 * the agents. The flags for loading, pending and agent-only coverage are shared by the scene
 * callbacks, AddAgent and QuerySurface, so the order in which they change matters.
 */
#include "platform/navigation/nav_mesh_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/progress.h"
#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_bake_volume.h"
#include "platform/navigation/nav_mesh_state.h"
#include "platform/navigation/static_collider_geometry.h"

namespace engine {
namespace {

bool Finite(float value) {
    return std::isfinite(value);
}

}  // namespace

using detail::NavSurface;

// The finite checks catch infinities, which would pass the limits that have only a lower bound. A
// cell may not be wider than the agent's radius: with the default 0.5, a cellSize of 0.2 passes
// and 0.6 fails.
bool NavMeshBuildSettings::IsValid() const {
    return Finite(agentRadius) && Finite(agentHeight) && Finite(agentClimb) && Finite(agentSlope) &&
           Finite(cellSize) && Finite(cellHeight) && Finite(minRegionArea) && agentRadius > 0.0f &&
           agentHeight > 0.0f && agentClimb >= 0.0f && agentSlope >= 0.0f && agentSlope <= 89.0f &&
           cellSize >= 0.01f && cellSize <= agentRadius && cellHeight >= 0.01f && tileSize >= 16 &&
           tileSize <= 256 && minRegionArea >= 0.0f;
}

NavMeshWorld::NavMeshWorld()
    : state_(std::make_unique<detail::NavMeshState>()), agentTypes_{NavMeshBuildSettings{}} {}

NavMeshWorld::NavMeshWorld(Scene& scene) : NavMeshWorld() {
    for (NavMeshAgent* agent : scene.FindObjectsOfType<NavMeshAgent>()) {
        if (agent->isActiveAndEnabled()) {
            agent->AttachToWorld(*this);
        }
    }
    BakeFromScene(scene);
    // Set last: while scene_ is null, AddAgent only records an agent, so adding agents above does
    // not start a bake for each one.
    scene_ = &scene;
}

NavMeshWorld::~NavMeshWorld() {
    // Walks a copy, because an agent that removes itself while detaching would change the list
    // under the loop.
    const std::vector<NavMeshAgent*> agents = state_->agents;
    for (NavMeshAgent* agent : agents) {
        agent->DetachFromWorld();
    }
}

// All or nothing: the first invalid or repeated type leaves the current list as it was. Accepted
// types take effect at the next bake, and existing surfaces keep the settings they were baked
// with.
bool NavMeshWorld::SetAgentTypes(const std::vector<NavMeshBuildSettings>& types) {
    for (size_t i = 0; i < types.size(); ++i) {
        if (!types[i].IsValid()) {
            Log::Error("navigation mesh: agent type " + std::to_string(types[i].agentTypeID) +
                       " has settings outside their limits");
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            if (types[j].agentTypeID == types[i].agentTypeID) {
                Log::Error("navigation mesh: agent type " + std::to_string(types[i].agentTypeID) +
                           " is listed twice");
                return false;
            }
        }
    }
    agentTypes_ = types;
    return true;
}

bool NavMeshWorld::Bake(const NavMeshGeometry& geometry) {
    return Bake(geometry, {});
}

bool NavMeshWorld::Bake(const NavMeshGeometry& geometry, const std::vector<Bounds>& regions) {
    const auto begin = std::chrono::steady_clock::now();
    Progress::Scope task("Baking the navigation mesh");
    state_->surfaces.clear();
    // Reset before the agents are placed below, so that a query made during placement does not
    // start another bake.
    bakePending_ = false;
    aroundAgents_ = false;
    bakedRegions_ = regions;
    bool baked = !geometry.empty();
    if (!baked) {
        Log::Info("navigation mesh: nothing to bake");
    }
    const size_t types = agentTypes_.size();
    for (size_t type = 0; type < types; ++type) {
        const NavMeshBuildSettings& settings = agentTypes_[type];
        auto surface = std::make_unique<NavSurface>();
        surface->settings = settings;
        NavSurface::BakeScope scope;
        scope.regions = regions;
        scope.progress = [type, types](float fraction) {
            // Each type takes an equal share of the progress: with two types, half of the second
            // reports (1 + 0.5) / 2 = 0.75.
            Progress::Report((static_cast<float>(type) + fraction) / static_cast<float>(types));
        };
        if (!geometry.empty() &&
            surface->Bake(geometry, std::clamp(bakeThreads, 1, kMaxBakeThreads), scope)) {
            state_->surfaces.push_back(std::move(surface));
        } else if (!geometry.empty()) {
            Log::Info("navigation mesh: agent type " + std::to_string(settings.agentTypeID) +
                      " has no walkable surface");
            // One type without a surface makes the result false, but the others are still baked
            // and kept.
            baked = false;
        }
    }
    lastBakeSeconds_ =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - begin).count();
    // Raised even when nothing was baked, since the old surfaces are gone either way. It precedes
    // the placement so that agents see the new version.
    ++meshVersion_;
    const std::vector<NavMeshAgent*> agents = state_->agents;
    for (NavMeshAgent* agent : agents) {
        agent->PlaceOnMesh();
    }
    return baked;
}

bool NavMeshWorld::BakeFromScene(Scene& scene) {
    return Bake(GatherStaticColliderGeometry(scene, walkableLayers));
}

bool NavMeshWorld::BakeWhereAgentsWalk(Scene& scene) {
    std::vector<Bounds> regions;
    for (const NavMeshBakeVolume* volume : scene.FindObjectsOfType<NavMeshBakeVolume>()) {
        if (volume->enabled()) {
            regions.push_back(volume->WorldBounds());
        }
    }
    // Bake volumes take precedence over agents. With neither, regions stays empty and Bake builds
    // the whole scene.
    const bool aroundAgents = regions.empty() && !state_->agents.empty();
    if (aroundAgents) {
        regions = AgentRegions();
    }
    const bool baked = Bake(GatherStaticColliderGeometry(scene, walkableLayers), regions);
    // Bake resets this flag, so it can only be set afterwards.
    aroundAgents_ = aroundAgents;
    return baked;
}

std::vector<Bounds> NavMeshWorld::AgentRegions() const {
    const float radius =
        Finite(agentBakeRadius) && agentBakeRadius > 0.0f ? agentBakeRadius : 100.0f;
    std::vector<Bounds> regions;
    for (const NavMeshAgent* agent : state_->agents) {
        const Vector3 at = agent->transform().position();
        if (at.IsFinite()) {
            // The size is twice the radius, so the default of 100 gives a square 200 metres wide.
            // The zero height does no harm, as regions are compared in x and z only.
            regions.emplace_back(at, Vector3(2.0f * radius, 0.0f, 2.0f * radius));
        }
    }
    return regions;
}

// Only a bake around agents can leave a point uncovered here. After a bake by volumes or of the
// whole scene the answer is true everywhere, so new agents do not trigger another one.
bool NavMeshWorld::Covers(const Vector3& point) const {
    if (!aroundAgents_) {
        return true;
    }
    return std::any_of(bakedRegions_.begin(), bakedRegions_.end(), [&](const Bounds& region) {
        return point.x >= region.min().x && point.x <= region.max().x &&
               point.z >= region.min().z && point.z <= region.max().z;
    });
}

void NavMeshWorld::BakePendingNow() {
    if (scene_) {
        BakeWhereAgentsWalk(*scene_);
    }
    // Needed when there is no scene: Bake has not run to clear the flag, and every later query
    // would come back here.
    bakePending_ = false;
}

const NavSurface* NavMeshWorld::QuerySurface(int agentTypeID) const {
    // While a scene is loading its colliders may be incomplete, so a query then gets whatever
    // surface exists and starts no bake.
    if (bakePending_ && !loading_) {
        // Queries are const to their callers; the first one runs the bake the load deferred.
        const_cast<NavMeshWorld*>(this)->BakePendingNow();
    }
    return state_->Find(agentTypeID);
}

// Leaves the agents registered and a pending bake pending; SceneUnloading resets that flag itself.
void NavMeshWorld::Clear() {
    state_->surfaces.clear();
    bakedRegions_.clear();
    aroundAgents_ = false;
    ++meshVersion_;
}

bool NavMeshWorld::HasMesh(int agentTypeID) const {
    return state_->Find(agentTypeID) != nullptr;
}

int NavMeshWorld::TileCount(int agentTypeID) const {
    const NavSurface* surface = state_->Find(agentTypeID);
    return surface ? surface->tileCount : 0;
}

int NavMeshWorld::PolygonCount(int agentTypeID) const {
    const NavSurface* surface = state_->Find(agentTypeID);
    return surface ? surface->polygonCount : 0;
}

void NavMeshWorld::SetAvoidancePredictionTime(float seconds) {
    if (Finite(seconds) && seconds >= 0.0f) {
        avoidancePredictionTime_ = seconds;
    }
}

void NavMeshWorld::AddAgent(NavMeshAgent& agent) {
    // The agent is listed before any bake below, so its own square is among the regions. Adding it
    // twice keeps one entry.
    if (std::find(state_->agents.begin(), state_->agents.end(), &agent) == state_->agents.end()) {
        state_->agents.push_back(&agent);
    }
    if (loading_ || !scene_) {
        return;
    }
    // An agent enabled after the load needs the mesh now, and one outside the agents'
    // squares needs them grown.
    if (bakePending_ || !Covers(agent.transform().position())) {
        BakePendingNow();
    }
}

void NavMeshWorld::RemoveAgent(NavMeshAgent& agent) {
    auto& agents = state_->agents;
    agents.erase(std::remove(agents.begin(), agents.end(), &agent), agents.end());
}

int NavMeshWorld::agentCount() const {
    return static_cast<int>(state_->agents.size());
}

void NavMeshWorld::BeginFrame(Scene&) {
    // A copy again, so that an agent added or removed during the calls does not disturb the loop.
    const std::vector<NavMeshAgent*> agents = state_->agents;
    for (NavMeshAgent* agent : agents) {
        agent->TakeTransformWrites();
    }
}

void NavMeshWorld::SceneUnloading(Scene&) {
    if (bakeOnSceneLoad) {
        Clear();
        // Holds back bakes from AddAgent and QuerySurface until SceneLoaded, so agents enabled
        // during the load are only recorded and share one bake.
        loading_ = true;
        bakePending_ = false;
    }
}

void NavMeshWorld::SceneLoaded(Scene& scene) {
    if (!bakeOnSceneLoad) {
        return;
    }
    // Both flags and the scene must be set before the bake, which reads scene_. Without agents the
    // bake stays pending.
    loading_ = false;
    scene_ = &scene;
    bakePending_ = true;
    if (!state_->agents.empty()) {
        BakePendingNow();
    }
}

}  // namespace engine
