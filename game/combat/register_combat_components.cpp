/*
 * Registers the combat component types in one call, which RegisterScenes makes before it registers
 * any scene builder; a new combat component needs its own line here.
 */
#include "game/combat/register_combat_components.h"

#include "game/combat/agent_damage.h"
#include "game/combat/player_health.h"
#include "game/combat/player_health_bar.h"
#include "game/combat/player_punch.h"

namespace game {

void RegisterCombatComponents() {
    engine::RegisterComponent<PlayerHealth>();
    engine::RegisterComponent<PlayerHealthBar>();
    engine::RegisterComponent<HitFlash>();
    engine::RegisterComponent<PlayerPunch>();
    engine::RegisterComponent<AgentDamage>();
    engine::RegisterComponent<AgentAttackDamage>();
}

}  // namespace game
