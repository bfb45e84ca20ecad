#include "platform/navigation/nav_mesh_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_state.h"
#include "platform/navigation/static_collider_geometry.h"

namespace engine {
namespace {

bool Finite(float value) {
    return std::isfinite(value);
}

}  // namespace

using detail::NavSurface;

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
}

NavMeshWorld::~NavMeshWorld() {
    const std::vector<NavMeshAgent*> agents = state_->agents;
    for (NavMeshAgent* agent : agents) {
        agent->DetachFromWorld();
    }
}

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
    const auto begin = std::chrono::steady_clock::now();
    state_->surfaces.clear();
    bool baked = !geometry.empty();
    if (!baked) {
        Log::Info("navigation mesh: nothing to bake");
    }
    for (const NavMeshBuildSettings& settings : agentTypes_) {
        auto surface = std::make_unique<NavSurface>();
        surface->settings = settings;
        if (!geometry.empty() &&
            surface->Bake(geometry, std::clamp(bakeThreads, 1, kMaxBakeThreads))) {
            state_->surfaces.push_back(std::move(surface));
        } else if (!geometry.empty()) {
            Log::Info("navigation mesh: agent type " + std::to_string(settings.agentTypeID) +
                      " has no walkable surface");
            baked = false;
        }
    }
    lastBakeSeconds_ =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - begin).count();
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

void NavMeshWorld::Clear() {
    state_->surfaces.clear();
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
    if (std::find(state_->agents.begin(), state_->agents.end(), &agent) == state_->agents.end()) {
        state_->agents.push_back(&agent);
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
    const std::vector<NavMeshAgent*> agents = state_->agents;
    for (NavMeshAgent* agent : agents) {
        agent->TakeTransformWrites();
    }
}

void NavMeshWorld::SceneUnloading(Scene&) {
    if (bakeOnSceneLoad) {
        Clear();
    }
}

void NavMeshWorld::SceneLoaded(Scene& scene) {
    if (bakeOnSceneLoad) {
        BakeFromScene(scene);
    }
}

}  // namespace engine