/*
 * Fits the player with health and a punch, then hangs the hit flash and the health bar on the
 * canvas, both reading the same PlayerHealth. Without a player nothing is added; without a canvas
 * the player can still be hurt and respawn, but nothing shows it.
 */
#include "game/combat/player_combat.h"

#include "game/combat/player_health.h"
#include "game/combat/player_health_bar.h"
#include "game/combat/player_punch.h"
#include "platform/core/scene.h"

namespace game {

void AddPlayerCombat(engine::Scene& scene, const std::vector<engine::Vector3>& safePoints) {
    engine::GameObject* player = scene.Find("Player");
    if (!player) {
        return;
    }
    auto& health = player->AddComponent<PlayerHealth>();
    health.safePoints = safePoints;
    health.character = scene.Find("Player/Charcter");
    health.ragdoll = scene.Find("Player/RagDoll");
    player->AddComponent<PlayerPunch>();
    engine::GameObject* canvas = scene.Find("Canvas");
    if (!canvas) {
        return;
    }
    engine::GameObject& flash = scene.CreateObject("HitFlash", &canvas->transform());
    flash.transform().SetSiblingIndex(0);  // under the controls
    auto& veil = flash.AddComponent<HitFlash>();
    // Anchors at opposite corners with no extra size stretch the veil over the whole canvas at any
    // resolution.
    veil.anchorMin = {0, 0};
    veil.anchorMax = {1, 1};
    veil.sizeDelta = {0, 0};
    veil.health = &health;
    engine::GameObject& bar = scene.CreateObject("HealthBar", &canvas->transform());
    auto& meter = bar.AddComponent<PlayerHealthBar>();
    // Top left under the minimap: the top centre holds the pause button.
    meter.anchorMin = meter.anchorMax = {0.0f, 1.0f};
    // The pivot makes the position below that of the bar's top left corner.
    meter.pivot = {0.0f, 1.0f};
    meter.sizeDelta = {304, 26};
    meter.raycastTarget = false;
    bar.transform().SetLocalPosition({28, -476, 0});
    meter.health = &health;
}

}  // namespace game
