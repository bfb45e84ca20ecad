/*
 * Shared building blocks for the arena scenes: solid boxes, the navigation volume, and agents made
 * from template files. An agent is spawned first and then adjusted by the patrol and combat
 * functions, which take a reference and so need a spawn that succeeded. The two patrol functions
 * set opposite flags on the same waypoint settings, so the one called last decides how the agent
 * walks.
 */
#include "game/arena/arena_parts.h"

#include <algorithm>

#include "ai/behaviours/attack_state_behaviour.h"
#include "game/combat/agent_damage.h"
#include "platform/core/log.h"
#include "platform/core/mesh.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/navigation/nav_mesh_bake_volume.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace game::arena {

// The size goes to the collider and to the scale of a child that carries the cube mesh, while the
// block itself keeps a scale of one. Objects parented to the block are therefore not stretched.
// Both objects get the same layer.
engine::GameObject& AddBlock(engine::Scene& scene, const std::string& name,
                             const engine::Vector3& center, const engine::Vector3& size,
                             const engine::Color& color, int layer) {
    engine::GameObject& block = scene.CreateObject(name);
    block.SetLayer(layer);
    block.transform().SetPosition(center);
    block.AddComponent<engine::BoxCollider>().SetSize(size);
    engine::GameObject& look = scene.CreateObject("Look", &block.transform());
    look.transform().SetLocalScale(size);
    look.SetLayer(layer);
    look.AddComponent<engine::MeshFilter>().sharedMesh = engine::Mesh::Cube();
    look.AddComponent<engine::MeshRenderer>().SetSharedMaterial(engine::Material::Create(color));
    return block;
}

void AddNavVolume(engine::Scene& scene, const engine::Vector3& center,
                  const engine::Vector3& size) {
    engine::GameObject& volume = scene.CreateObject("NavMeshBakeVolume");
    volume.transform().SetPosition(center);
    volume.AddComponent<engine::NavMeshBakeVolume>().size = size;
}

TarvixAI* SpawnAgent(engine::Scene& scene, const std::string& templatePath, const std::string& name,
                     const engine::Vector3& position, float yaw, content::Outfit outfit) {
    const std::shared_ptr<engine::Template> source = engine::Template::FromFile(templatePath);
    engine::GameObject* object =
        source ? source->Instantiate(scene, position, engine::Quaternion::Euler(0, yaw, 0))
               : nullptr;
    TarvixAI* agent = object ? object->GetComponent<TarvixAI>() : nullptr;
    // One check covers three failures: the file gave no template, the template gave no object, or
    // the object has no agent component on it.
    if (!agent) {
        engine::Log::Error("arena: no agent from " + templatePath);
        return nullptr;
    }
    object->SetName(name);
    // Layers are added to those from the template with a bitwise or, so what the template already
    // sees is kept.
    agent->vision.hostileAndAlertLayers =
        agent->vision.hostileAndAlertLayers | engine::LayerMask::Of(kAgentLayer);
    agent->vision.layersToDetect =
        agent->vision.layersToDetect | engine::LayerMask::Of(kCoverLayer);
    content::DressFigure(*object, outfit);
    return agent;
}

// The rotation list is given as many zero entries as the route has points, which keeps the two
// lists the same length.
void SetRoute(TarvixAI& agent, const std::vector<engine::Vector3>& route) {
    agent.waypoints.waypoints = route;
    agent.waypoints.waypointsRotation.assign(route.size(), engine::Vector2());
    agent.waypoints.randomize = false;
    agent.waypoints.loop = true;
}

void SetPatrolRadius(TarvixAI& agent, float radius) {
    agent.waypoints.randomize = true;
    agent.waypoints.loop = false;
    agent.waypoints.randomizeRadius = radius;
}

// The fighters measure the reach of a blow from their eyes to the enemy's feet, where a
// called or surprised agent marks it, so the template's 1.2 m never reaches a player whose
// body the agent cannot walk into.
constexpr float kMeleeAttackDistance = 1.7f;

// The reach is raised just for an attack behaviour that is not ranged; a ranged one keeps the
// distance from its template. Both damage components are added in either case, also when the agent
// has another kind of attack behaviour.
void AddFighterCombat(TarvixAI& agent) {
    if (auto* attack =
            dynamic_cast<TarvixAISpace::AttackStateBehaviour*>(agent.attackStateBehaviour.get());
        attack && !attack->ranged) {
        attack->attackDistance = kMeleeAttackDistance;
    }
    agent.gameObject().AddComponent<AgentDamage>();
    agent.gameObject().AddComponent<AgentAttackDamage>();
}

}  // namespace game::arena
