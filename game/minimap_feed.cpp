/*
 * Feeds the minimap component on the same object. The streets are handed over once at the start,
 * while markers and centre are gathered afresh by Refresh, at the start and then each time enough
 * game time has built up.
 */
#include "game/minimap_feed.h"

#include "ai/core/tarvix_ai.h"
#include "platform/core/field_codecs.h"
#include "player/input_system_manager.h"
#include "player/vehicle_rig.h"

namespace game {
namespace {

// Drops the height, so the world's z becomes the map's y.
engine::Vector2 Ground(const engine::Vector3& position) {
    return {position.x, position.z};
}

}  // namespace

void MinimapFeed::Describe(engine::TypeBuilder<MinimapFeed>& t) {
    t.Field("roads", &MinimapFeed::roads)
        .Field("refreshSeconds", &MinimapFeed::refreshSeconds)
        .Field("playerColor", &MinimapFeed::playerColor)
        .Field("vehicleColor", &MinimapFeed::vehicleColor)
        .Field("hostileColor", &MinimapFeed::hostileColor);
}

void MinimapFeed::OnStart() {
    engine::Minimap* map = gameObject().GetComponent<engine::Minimap>();
    // With no roads set, the map's streets are left untouched.
    if (map && !roads.empty()) {
        std::vector<engine::Rect> streets;
        streets.reserve(roads.size());
        for (const engine::Vector4& road : roads) {
            streets.emplace_back(road.x, road.y, road.z, road.w);
        }
        map->SetRoads(std::move(streets));
    }
    Refresh();
}

void MinimapFeed::OnUpdate() {
    sinceRefresh_ += engine::Time::deltaTime();
    // At 0.1 s and frames of 0.04 s, the third frame refreshes. A zero or negative setting falls
    // back to 0.1.
    if (sinceRefresh_ >= (refreshSeconds > 0.0f ? refreshSeconds : 0.1f)) {
        Refresh();
    }
}

void MinimapFeed::Refresh() {
    sinceRefresh_ = 0.0f;
    engine::Minimap* map = gameObject().GetComponent<engine::Minimap>();
    if (!map) {
        return;
    }
    // The scene's lists of each type: the cost follows the vehicles and agents, not the city.
    std::vector<engine::MinimapMarker> markers;
    scene().ForEachObjectOfType<Dravik::VehicleController>(
        [&](const Dravik::VehicleController& vehicle) {
            markers.push_back({Ground(vehicle.transform().position()), vehicleColor, 16.0f});
        });
    scene().ForEachObjectOfType<TarvixAI>([&](const TarvixAI& agent) {
        // Disabled agents, companions and dead agents get no marker.
        if (agent.enabled() && !agent.companionMode && agent.state != TarvixAI::State::death) {
            markers.push_back({Ground(agent.transform().position()), hostileColor, 14.0f});
        }
    });
    // The player last, on top of the vehicle it sits in.
    using Dravik::INPUTSystemManger::InputSystemManager;
    const InputSystemManager* panel = InputSystemManager::Instance.get();
    // Without a player the centre stays where it was, but the other markers are still updated.
    if (const engine::GameObject* player = panel ? panel->Player.get() : nullptr) {
        const engine::Vector2 at = Ground(player->transform().position());
        map->SetCentre(at);
        markers.push_back({at, playerColor, 22.0f});
    }
    // Replaces the whole list, so a vehicle or agent that has gone loses its marker.
    map->SetMarkers(std::move(markers));
}

}  // namespace game
