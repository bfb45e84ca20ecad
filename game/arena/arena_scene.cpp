/*
 * Turns the playground scene into the arena: it loads that scene for its player and canvas, takes
 * out the props that would stand in the way, and then adds walls, cover, agents and alert objects
 * in code. The order in the build function matters, since removal must come before the new blocks
 * and the later steps look up objects the base scene brought in. Walls and cover rest on the
 * ground at y = 0, so a block's centre height is half its size.
 */
#include "game/arena/arena_scene.h"

#include <string>
#include <vector>

#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/core/tarvix_ai_distraction.h"
#include "game/arena/arena_parts.h"
#include "game/arena/noise_maker.h"
#include "game/combat/agent_damage.h"
#include "game/combat/player_combat.h"
#include "game/combat/player_figure_look.h"
#include "game/debug/ai_debugger.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"

namespace game {
namespace {

using engine::Color;
using engine::Vector3;
using namespace arena;

constexpr const char* kBaseScene = "scenes/playground.json";
// Playground props that have no place in the yard.
const std::vector<std::string> kPlaygroundProps = {
    "Ramp", "Wall", "Pillar", "Crate", "EnemyDummy", "PedestrianPath", "Pedestrians"};

const Color kWallColor(0.62f, 0.58f, 0.52f);
const Color kLowCoverColor(0.45f, 0.36f, 0.25f);
const Color kHighCoverColor(0.35f, 0.38f, 0.42f);
const Color kIslandColor(0.3f, 0.5f, 0.6f);
const Color kShelfColor(0.4f, 0.3f, 0.22f);
constexpr float kShelfHeight = 1.3f;  // metres

// The yard spans x in [-20, 20] and z in [10, 50]; the player starts south of it.
constexpr float kWallHeight = 3.0f;
constexpr float kWallThickness = 0.6f;

// A name is looked for at the top first and under the player just when that finds nothing, and one
// object per name is removed. Removal is immediate, so the later build steps no longer meet these
// objects.
void RemovePlaygroundProps(engine::Scene& scene) {
    for (const std::string& name : kPlaygroundProps) {
        if (engine::GameObject* prop = scene.Find(name)) {
            scene.DestroyImmediate(*prop);
        } else if (engine::GameObject* nested = scene.Find("Player/" + name)) {
            scene.DestroyImmediate(*nested);
        }
    }
}

// Takes the two ends of a wall's centre line, which must run along x or z with the smaller
// coordinate first. The axis without length gets the wall thickness: from (-20, 10) to (0, 10)
// gives a centre of (-10, 1.5, 10) and a size of 20 by 3 by 0.6. With swapped ends the difference
// is negative and the wall shrinks to its thickness.
void Wall(engine::Scene& scene, const std::string& name, float x0, float z0, float x1, float z1) {
    const Vector3 center((x0 + x1) / 2, kWallHeight / 2, (z0 + z1) / 2);
    const Vector3 size(std::max(x1 - x0, kWallThickness), kWallHeight,
                       std::max(z1 - z0, kWallThickness));
    AddBlock(scene, name, center, size, kWallColor);
}

void BuildYard(engine::Scene& scene) {
    // The outer wall, with the way in at x in [0, 4] on the south side.
    Wall(scene, "WallSouthWest", -20, 10, 0, 10);
    Wall(scene, "WallSouthEast", 4, 10, 20, 10);
    Wall(scene, "WallNorth", -20, 50, 20, 50);
    Wall(scene, "WallWest", -20, 10, -20, 50);
    Wall(scene, "WallEast", 20, 10, 20, 50);
    // The inner wall across the yard, with its gap at x in [2, 6].
    Wall(scene, "InnerWallWest", -20, 30, 2, 30);
    Wall(scene, "InnerWallEast", 6, 30, 20, 30);
    // Cover in the south half: low boxes to crouch behind, high ones to stand behind.
    const std::vector<Vector3> lowCover = {
        {-12, 0.5f, 16}, {-4, 0.5f, 20}, {8, 0.5f, 18}, {14, 0.5f, 24}};
    // The y values are half the block heights used below, 0.5 of 1.0 for low cover and 1.1 of 2.2
    // for high cover. A change of height must be made in both places or the blocks float or sink.
    const std::vector<Vector3> highCover = {{-8, 1.1f, 25}, {3, 1.1f, 15}, {12, 1.1f, 13}};
    for (size_t i = 0; i < lowCover.size(); ++i) {
        AddBlock(scene, "LowCover" + std::to_string(i), lowCover[i], {2.4f, 1.0f, 0.8f},
                 kLowCoverColor, kCoverLayer);
    }
    for (size_t i = 0; i < highCover.size(); ++i) {
        AddBlock(scene, "HighCover" + std::to_string(i), highCover[i], {1.2f, 2.2f, 1.2f},
                 kHighCoverColor, kCoverLayer);
    }
    // Too high to step onto and joined to nothing: the mesh on top is an island.
    AddBlock(scene, "Island", {14, 0.75f, 44}, {6, 1.5f, 6}, kIslandColor);
    // The volume covers x from -22 to 22 and z from 8 to 52, 2 m past the outer walls' centre
    // lines, and y from -2 to 4, which includes the island's top at 1.5.
    AddNavVolume(scene, {0, 1, 30}, {44, 6, 44});
}

// Spawns are independent, and a template that fails costs just its own agent. Guards and civilians
// get AgentDamage alone, while the fighters go through AddFighterCombat, which also adds
// AgentAttackDamage.
void SpawnAgents(engine::Scene& scene) {
    if (TarvixAI* guard = SpawnAgent(scene, "templates/agent.json", "Guard West", {-15, 0, 35}, 0,
                                     content::Outfit::Guard)) {
        // The route starts at the spawn point and its first leg runs along +z, the way the guard
        // already faces with a yaw of 0. The east guard is set up likewise, with a yaw of 90 for a
        // first leg along +x.
        SetRoute(*guard, {{-15, 0, 35}, {-15, 0, 46}, {-4, 0, 46}, {-4, 0, 35}});
        guard->gameObject().AddComponent<AgentDamage>();
    }
    if (TarvixAI* guard = SpawnAgent(scene, "templates/agent.json", "Guard East", {4, 0, 34}, 90,
                                     content::Outfit::Guard)) {
        SetRoute(*guard, {{4, 0, 34}, {18, 0, 34}, {18, 0, 38}, {4, 0, 38}});
        guard->gameObject().AddComponent<AgentDamage>();
    }
    // A yaw of 180 turns the fighters south, toward the way in.
    const std::vector<Vector3> melee = {{-12, 0, 20}, {-6, 0, 24}, {9, 0, 22}};
    for (size_t i = 0; i < melee.size(); ++i) {
        if (TarvixAI* fighter =
                SpawnAgent(scene, "templates/agent_melee.json", "Melee " + std::to_string(i),
                           melee[i], 180, content::Outfit::Melee)) {
            SetPatrolRadius(*fighter, 5.0f);
            AddFighterCombat(*fighter);
        }
    }
    if (TarvixAI* shooter = SpawnAgent(scene, "templates/agent_ranged.json", "Ranged 0",
                                       {16, 0, 27}, 180, content::Outfit::Cover)) {
        SetPatrolRadius(*shooter, 3.0f);
        AddFighterCombat(*shooter);
    }
    // The player's friend, waiting beside the way in.
    SpawnAgent(scene, "templates/agent_companion.json", "Companion", {5, 0, 3}, 0,
               content::Outfit::Companion);
    const std::vector<Vector3> shooters = {{-14, 0, 27}, {6, 0, 27}};
    for (size_t i = 0; i < shooters.size(); ++i) {
        if (TarvixAI* shooter =
                SpawnAgent(scene, "templates/agent_cover.json", "Cover " + std::to_string(i),
                           shooters[i], 180, content::Outfit::Cover)) {
            SetPatrolRadius(*shooter, 3.0f);
            AddFighterCombat(*shooter);
        }
    }
    const std::vector<Vector3> civilians = {{-10, 0, 42}, {0, 0, 45}};
    for (size_t i = 0; i < civilians.size(); ++i) {
        // The index picks the outfit, so the civilians can differ in looks while sharing one
        // template.
        if (TarvixAI* civilian =
                SpawnAgent(scene, "templates/agent_civilian.json", "Civilian " + std::to_string(i),
                           civilians[i], 0, content::CivilianOutfit(static_cast<int>(i)))) {
            SetPatrolRadius(*civilian, 6.0f);
            civilian->gameObject().AddComponent<AgentDamage>();
        }
    }
}

void AddAlertObjects(engine::Scene& scene) {
    // On a shelf ahead of the west guard's first leg: agents pass over alert objects at their
    // own level, so the crate stands above an agent's eye offset.
    AddBlock(scene, "Shelf", {-13, kShelfHeight / 2, 44}, {1.2f, kShelfHeight, 1.0f}, kShelfColor);
    // Half the crate's 0.8 m is added to the shelf's height, so it rests on top with its centre at
    // 1.7 m. A new shelf height moves both.
    engine::GameObject& crate = AddBlock(scene, "Suspicious Crate", {-13, kShelfHeight + 0.4f, 44},
                                         {0.8f, 0.8f, 0.8f}, Color(0.85f, 0.7f, 0.1f), kAlertLayer);
    // The layer and the tag go together: agents look for alert objects on kAlertLayer and
    // recognise them by tag.
    crate.SetTag("Suspicious");
    engine::GameObject& radio =
        AddBlock(scene, "Radio", {10, 0.3f, 40}, {0.6f, 0.6f, 0.4f}, Color(0.15f, 0.15f, 0.15f));
    auto& emitter = radio.AddComponent<TarvixAIDistraction>();
    // The whole route of the east guard lies within this radius; its farthest corner, (18, 34), is
    // 10 m from the radio.
    emitter.distractionRadius = 14.0f;
    emitter.agentLayers = engine::LayerMask::Of(kAgentLayer);
    radio.AddComponent<NoiseMaker>();
}

}  // namespace

bool BuildArenaScene(engine::Scene& scene) {
    // Without the base scene there is no player to build around, so the function stops before
    // adding anything.
    if (!engine::SceneFile::LoadFile(scene, kBaseScene)) {
        return false;
    }
    RemovePlaygroundProps(scene);
    DressPlayerFigures(scene);
    BuildYard(scene);
    SpawnAgents(scene);
    AddAlertObjects(scene);
    // The points follow the player's way through the yard: south of it, just inside the outer gap
    // at its middle x = 2, and just past the inner gap at its middle x = 4.
    AddPlayerCombat(scene, {{2, 0.05f, 0}, {2, 0.05f, 12}, {4, 0.05f, 32}});
    AddAiDebugger(scene, scene.Find("Canvas"));
    return true;
}

}  // namespace game
