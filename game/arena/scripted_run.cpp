/*
 * Prepares a scene for a scripted run and reports on it afterwards. AttachScriptedRun adds the
 * components; DescribeScriptedRun finds them again by type, so nothing has to be kept between the
 * two calls. A section of the report is left out when its component is not in the scene.
 */
#include "game/arena/scripted_run.h"

#include <sstream>

#include "game/arena/arena_watch.h"
#include "game/arena/scripted_city_tour.h"
#include "game/arena/scripted_player.h"
#include "game/city_scene.h"
#include "game/combat/agent_damage.h"
#include "game/combat/player_health.h"
#include "platform/core/scene.h"

namespace game {
namespace {
constexpr int kCitySceneIndex = 1;
}  // namespace

bool AttachScriptedRun(engine::Scene& scene) {
    engine::GameObject* player = scene.Find("Player");
    // Tested before anything is added, so a scene without a player is left unchanged.
    if (!player) {
        return false;
    }
    auto& script = player->AddComponent<ScriptedPlayer>();
    if (scene.buildIndex() == kCitySceneIndex) {
        // Filling the list keeps the scripted player from falling back to its start position as
        // the sole tour point.
        script.tour = CityScriptedTour();
        player->AddComponent<ScriptedCityTour>();
    } else {
        // In through the south gap, through the inner wall's gap, round the north half and back.
        script.tour = {{2, 0, 6},    {2, 0, 14}, {-8, 0, 20}, {4, 0, 24}, {4, 0, 33},
                       {-12, 0, 40}, {4, 0, 44}, {8, 0, 36},  {4, 0, 27}, {12, 0, 18}};
    }
    scene.CreateObject("ArenaWatch").AddComponent<ArenaWatch>();
    return true;
}

std::string DescribeScriptedRun(const engine::Scene& scene) {
    std::ostringstream out;
    const auto* watch = scene.FindObjectOfType<ArenaWatch>();
    const auto* script = scene.FindObjectOfType<ScriptedPlayer>();
    const auto* health = scene.FindObjectOfType<PlayerHealth>();
    const auto* tour = scene.FindObjectOfType<ScriptedCityTour>();
    int hitsOnAgents = 0;
    // Added up over the components present at the time of the report, so the total covers hits
    // from the whole group of agents and not one of them.
    for (const AgentDamage* damage : scene.FindObjectsOfType<AgentDamage>()) {
        hitsOnAgents += damage->hitsTaken();
    }
    if (script) {
        // A scene without PlayerHealth reports 0 deaths.
        out << "  player       " << script->punches() << " punches, " << script->shots()
            << " shots, " << (health ? health->deaths() : 0) << " deaths; agents hit "
            << hitsOnAgents << " times\n";
    }
    // The vehicle tour is attached in the city scene alone, so reports from other scenes do not
    // have these lines.
    if (tour) {
        out << "  tour         " << tour->DescribeSteps() << "\n";
        out << "  objects      " << tour->objectsAtStart() << " at the start, "
            << tour->objectsAtMost() << " at most\n";
    }
    if (watch) {
        out << "  agents       " << watch->agentsSeen() << " watched, " << watch->stalls()
            << " stalls, " << watch->nonFinitePoses() << " non-finite poses, "
            << watch->offMeshFrames() << " frames off the mesh\n";
        // One line for each stall report, so the length of this section varies from run to run.
        for (const std::string& report : watch->stallReports()) {
            out << "  stall        " << report << "\n";
        }
        out << "  states       " << watch->DescribeStateChanges() << "\n";
    }
    return out.str();
}

}  // namespace game
