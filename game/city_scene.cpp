/*
 * Loads the city's scene file and fills it from a generated layout with streets, parked vehicles,
 * agents, traffic and the minimap's roads. BuildCityScene runs the steps in order: the file comes
 * first because later helpers look up its objects by name, and the placing helpers take their
 * positions from one shared layout. Parked vehicles are copied from templates on a TemplateShelf
 * that lives for one load. CityScriptedTour generates the layout again instead of keeping it, so
 * its walk fits the built city only while both functions use the same seed and settings.
 */
#include "game/city_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/humanoid_outfits.h"
#include "game/arena/arena_parts.h"
#include "game/combat/agent_damage.h"
#include "game/combat/player_combat.h"
#include "game/combat/player_figure_look.h"
#include "game/debug/ai_debugger.h"
#include "platform/core/core.h"
#include "platform/core/scene_file.h"
#include "platform/core/template.h"
#include "platform/navigation/navigation.h"
#include "platform/ui/minimap.h"
#include "world/city/city_builder.h"
#include "world/city/city_traffic.h"
#include "world/vehicle_wiring.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

constexpr const char* kCityScene = "scenes/city.json";
constexpr int kParkedVehicles = 18;
constexpr int kTrafficCars = 12;
constexpr float kSpawnPointClearance = 8.0f;  // metres kept free behind the dial pad's spawn
constexpr float kSpawnRunway = 45.0f;         // and ahead of it
constexpr float kDropHeight = 0.7f;           // vehicles settle onto their wheels from here

// Handed out in turn by the number parked so far, wrapping after nine entries: 18 vehicles go
// through the list twice, so the van, listed twice, comes up four times.
const char* const kParkedKinds[] = {
    "templates/car_sedan.json",  "templates/car_hatchback.json", "templates/car_van.json",
    "templates/car_taxi.json",   "templates/car_pickup.json",    "templates/car_sports.json",
    "templates/car_muscle.json", "templates/car_van.json",       "templates/car_police.json",
};

// Templates read once per load and shared by every copy.
class TemplateShelf {
  public:
    // Reads a file only when its path is not on the shelf yet, so the 18 parked cars need eight
    // reads, one for each different path. The shelf owns the template; the pointer stays good
    // while the vector grows, because the vector moves the shared_ptr and not the template behind
    // it, but it must not outlive the shelf. A null template is shelved too, so its path is not
    // tried again.
    const engine::Template* Get(const std::string& path) {
        for (const auto& [name, shelved] : shelf_) {
            if (name == path) {
                return shelved.get();
            }
        }
        shelf_.emplace_back(path, engine::Template::FromFile(path));
        return shelf_.back().second.get();
    }

  private:
    std::vector<std::pair<std::string, std::shared_ptr<engine::Template>>> shelf_;
};

// Gives null when there is no template for the path, which PlaceVehicle takes as nothing to wire.
GameObject* Place(engine::Scene& scene, TemplateShelf& shelf, const std::string& path,
                  const Vector3& at, float yaw) {
    const engine::Template* description = shelf.Get(path);
    return description ? description->Instantiate(scene, at, Quaternion::Euler(0, yaw, 0))
                       : nullptr;
}

void PlaceVehicle(engine::Scene& scene, TemplateShelf& shelf, const std::string& path,
                  const Vector3& at, float yaw) {
    if (GameObject* vehicle = Place(scene, shelf, path, at, yaw)) {
        WireVehicleToScene(scene, *vehicle);
    }
}

// Replaces the whole rotation, so any pitch or roll from the scene file is lost. A name the scene
// lacks is skipped without a report.
void Move(engine::Scene& scene, const char* name, const Vector3& at, float yaw) {
    if (GameObject* object = scene.Find(name)) {
        object->transform().SetPosition(at);
        object->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
    }
}

// The player on the pavement, the dial pad's spawn in the parking strip beside them and the
// pedestrians' walk round the pavement of the player's block.
void PlacePlayer(engine::Scene& scene, const city::CityLayout& layout) {
    Move(scene, "Player", layout.playerStart, layout.playerStartYaw);
    Move(scene, "CameraFollow", layout.playerStart, layout.playerStartYaw);
    Move(scene, "CarSpawnPoint", layout.carSpawnPoint, 0.0f);
    GameObject* path = scene.Find("PedestrianPath");
    const city::Block* block = layout.BlockAt(layout.playerStart.x, layout.playerStart.z);
    if (!path || !block) {
        return;
    }
    // Half a pavement width in from the block's edge is the middle of the pavement: 4 m of
    // pavement would put the ring 2 m in. PlaceAgents and CityScriptedTour work out the same ring,
    // so a change here belongs in all three.
    const city::GroundRect ring = block->area.Inset(layout.settings.pavementWidth * 0.5f);
    const Vector3 corners[] = {{ring.minX, 0, ring.minZ},
                               {ring.maxX, 0, ring.minZ},
                               {ring.maxX, 0, ring.maxZ},
                               {ring.minX, 0, ring.maxZ}};
    engine::Transform& points = path->transform();
    // Moves four points at most. A path with fewer children gets just the first corners, and
    // children past the fourth stay where the scene file put them.
    for (int i = 0; i < points.childCount() && i < 4; ++i) {
        points.GetChild(i)->SetPosition(corners[i] + Vector3(0, layout.settings.kerbHeight, 0));
    }
}

// The kerbside and car park spots nearest the player, apart from the dial pad's spawn, and a
// bike on the pavement beside the player.
void ParkVehicles(engine::Scene& scene, TemplateShelf& shelf, const city::CityLayout& layout) {
    std::vector<city::ParkingSpot> spots = layout.parkingSpots;
    const Vector3 start = layout.playerStart;
    // Squared distances give the same order as true ones without the square roots. The sort works
    // on a copy, since the layout is const and later steps read it too.
    std::sort(spots.begin(), spots.end(), [&](const auto& a, const auto& b) {
        return (a.position - start).sqrMagnitude() < (b.position - start).sqrMagnitude();
    });
    int parked = 0;
    for (const city::ParkingSpot& spot : spots) {
        if (parked == kParkedVehicles) {
            break;
        }
        // The dialled car starts along the kerb towards +z: its strip stays clear ahead.
        const Vector3 fromSpawn = spot.position - layout.carSpawnPoint;
        // The strip is 4 m wide and runs from 8 m behind the spawn to 45 m ahead of it. A spot in
        // line with the spawn and 30 m ahead is passed over, while one 10 m behind it is used.
        if (std::abs(fromSpawn.x) < 2.0f && fromSpawn.z > -kSpawnPointClearance &&
            fromSpawn.z < kSpawnRunway) {
            continue;
        }
        // The kind follows the count of spots used, not of spots looked at, so a spot passed over
        // above takes neither a kind from the list nor one of the 18 places.
        PlaceVehicle(scene, shelf, kParkedKinds[parked % std::size(kParkedKinds)],
                     spot.position + Vector3(0, kDropHeight, 0), spot.yaw);
        ++parked;
    }
    PlaceVehicle(scene, shelf, "templates/bike.json", start + Vector3(-1.2f, 0.5f, 4.0f),
                 layout.playerStartYaw);
}

// Agents of each kind where they belong, each in its kind's outfit: guards walking the
// pavement round the start, a melee gang in an alley, shooters in the yard with low walls,
// civilians in the park and a companion beside the player.
void PlaceAgents(engine::Scene& scene, const city::CityLayout& layout) {
    using namespace arena;
    const float kerb = layout.settings.kerbHeight;
    const city::Block* home = layout.BlockAt(layout.playerStart.x, layout.playerStart.z);
    const city::GroundRect ring = home->area.Inset(layout.settings.pavementWidth * 0.5f);
    // The corners in walking order: along the maxZ side, down the maxX side, then back along minZ.
    // The guards' routes below are cut from this order.
    const std::vector<Vector3> round = {{ring.minX, kerb, ring.maxZ},
                                        {ring.maxX, kerb, ring.maxZ},
                                        {ring.maxX, kerb, ring.minZ},
                                        {ring.minX, kerb, ring.minZ}};
    // The guards start at corners 0 and 2, diagonally opposite, and follow the same order, which
    // spreads them round the block.
    for (int i = 0; i < 2; ++i) {
        if (TarvixAI* guard =
                SpawnAgent(scene, "templates/agent.json", "Guard " + std::to_string(i),
                           round[i * 2], 90.0f, content::Outfit::Guard)) {
            // Turns the round so that it begins at the guard's own corner: guard 0 gets corners 0,
            // 1, 2, 3 and guard 1 gets 2, 3, 0, 1. Without this guard 1 would have a route that
            // begins across the block from where it stands.
            std::vector<Vector3> route(round.begin() + i * 2, round.end());
            route.insert(route.end(), round.begin(), round.begin() + i * 2);
            SetRoute(*guard, route);
            guard->gameObject().AddComponent<AgentDamage>();
        }
    }
    if (!layout.alleys.empty()) {
        const Vector3 alley = layout.alleys.front().Center(kerb);
        for (int i = 0; i < 3; ++i) {
            // The three stand in a small triangle, at x offsets -0.9, 0 and 0.9 with the middle
            // one 1.5 m further along z, and face 0, 120 and 240 degrees.
            if (TarvixAI* fighter =
                    SpawnAgent(scene, "templates/agent_melee.json", "Melee " + std::to_string(i),
                               alley + Vector3(i * 0.9f - 0.9f, 0, i % 2 * 1.5f), i * 120.0f,
                               content::Outfit::Melee)) {
                SetPatrolRadius(*fighter, 4.0f);
                AddFighterCombat(*fighter);
            }
        }
    }
    const Vector3 yard = layout.coverYard.Center(kerb);
    for (int i = 0; i < 2; ++i) {
        // The cover shooter stands 1 m to the -x side of the yard's centre and the ranged one 1 m
        // to the +x side, facing opposite ways. Both wear the Cover outfit.
        if (TarvixAI* shooter = SpawnAgent(
                scene, i == 0 ? "templates/agent_cover.json" : "templates/agent_ranged.json",
                (i == 0 ? "Cover Shooter " : "Ranged ") + std::to_string(i),
                yard + Vector3(i * 2.0f - 1.0f, 0, 0), i * 180.0f, content::Outfit::Cover)) {
            SetPatrolRadius(*shooter, 3.0f);
            AddFighterCombat(*shooter);
        }
    }
    for (int i = 0; i < 4; ++i) {
        // One civilian for each corner of a 16 by 12 m rectangle about the park's centre: 0 at
        // (-8, 6), 1 at (8, 6), 2 at (-8, -6) and 3 at (8, -6).
        const Vector3 offset(i % 2 ? 8.0f : -8.0f, 0, i < 2 ? 6.0f : -6.0f);
        if (TarvixAI* civilian =
                SpawnAgent(scene, "templates/agent_civilian.json", "Civilian " + std::to_string(i),
                           layout.parkCenter + offset, i * 90.0f, content::CivilianOutfit(i))) {
            SetPatrolRadius(*civilian, 8.0f);
            civilian->gameObject().AddComponent<AgentDamage>();
        }
    }
    // Ahead and to the side of the player, out of the camera's way behind them.
    SpawnAgent(scene, "templates/agent_companion.json", "Companion",
               layout.playerStart +
                   Quaternion::Euler(0, layout.playerStartYaw, 0) * Vector3(-1.8f, 0, 2.5f),
               layout.playerStartYaw, content::Outfit::Companion);
}

// The player's health, respawning on the pavement of the start or of the blocks beside it.
void AddCityCombat(engine::Scene& scene, const city::CityLayout& layout) {
    const float kerb = layout.settings.kerbHeight;
    std::vector<Vector3> safePoints = {layout.playerStart + Vector3(0, 0.05f, 0)};
    // One block plus one road is the step from a place in a block to the same place in the next,
    // so moving the start by a pitch along z lands on the matching pavement. With 60 m blocks and
    // 12 m roads that would be 72 m each way.
    const float pitch = layout.settings.blockSize + layout.settings.roadWidth;
    for (float dz : {-pitch, pitch}) {
        safePoints.push_back({layout.playerStart.x, kerb + 0.05f, layout.playerStart.z + dz});
    }
    AddPlayerCombat(scene, safePoints);
}

// Cars driving the lanes around the camera, of the everyday kinds.
void AddTraffic(engine::Scene& scene, const city::CityLayout& layout) {
    auto& traffic = scene.CreateObject("Traffic").AddComponent<city::CityTraffic>();
    traffic.maxCars = kTrafficCars;
    traffic.carTemplates = {"templates/car_sedan.json", "templates/car_hatchback.json",
                            "templates/car_taxi.json", "templates/car_van.json",
                            "templates/car_pickup.json"};
    traffic.SetLayout(layout);
}

// The minimap draws the streets: every road piece, junction squares included.
void ShowStreetsOnTheMinimap(engine::Scene& scene, const city::CityLayout& layout) {
    std::vector<engine::Rect> streets;
    streets.reserve(layout.roads.size());
    for (const city::RoadPiece& road : layout.roads) {
        // The map is flat, so the world's z takes the place of y: the rectangle starts at minX,
        // minZ and its height is the road's depth.
        streets.emplace_back(road.area.minX, road.area.minZ, road.area.width(), road.area.depth());
    }
    for (engine::Minimap* map : scene.FindObjectsOfType<engine::Minimap>(true)) {
        map->SetRoads(streets);
    }
}

}  // namespace

bool BuildCityScene(engine::Scene& scene) {
    // The one step that can make the build fail. It runs before anything is generated, so a
    // refused file gets no city built into the scene.
    if (!engine::SceneFile::LoadFile(scene, kCityScene)) {
        return false;
    }
    city::CitySettings settings;
    settings.seed = kCitySeed;
    const city::CityLayout layout = city::GenerateCity(settings);
    if (auto* navigation = scene.GetSystem<engine::NavMeshWorld>()) {
        // Set before the city is built and before the first agent is spawned. A scene without a
        // NavMeshWorld skips this and is still built.
        navigation->SetAgentTypes({city::CityNavigationSettings()});
    }
    city::BuildCity(scene, layout);
    DressPlayerFigures(scene);
    PlacePlayer(scene, layout);
    TemplateShelf shelf;
    ParkVehicles(scene, shelf, layout);
    PlaceAgents(scene, layout);
    AddCityCombat(scene, layout);
    AddTraffic(scene, layout);
    ShowStreetsOnTheMinimap(scene, layout);
    AddAiDebugger(scene, scene.Find("Canvas"));
    return true;
}

// Goes round the ring against the guards' direction: it starts at maxX, maxZ and heads for minX,
// while guard 0 walks that side from minX to maxX. The scripted player therefore meets the guards
// instead of trailing them.
std::vector<Vector3> CityScriptedTour() {
    city::CitySettings settings;
    settings.seed = kCitySeed;
    const city::CityLayout layout = city::GenerateCity(settings);
    const city::Block* home = layout.BlockAt(layout.playerStart.x, layout.playerStart.z);
    const city::GroundRect ring = home->area.Inset(layout.settings.pavementWidth * 0.5f);
    const float y = layout.settings.kerbHeight;
    return {{ring.maxX, y, ring.maxZ},
            {ring.minX, y, ring.maxZ},
            {ring.minX, y, ring.minZ},
            {ring.maxX, y, ring.minZ}};
}

}  // namespace game
