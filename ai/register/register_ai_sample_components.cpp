/*
 * Adds the demo scripts to the scene-file registry, one template call per type, so that the sample
 * scenes can name them.
 */
#include "ai/register/register_ai_sample_components.h"

#include "ai/samples/click_to_distract.h"
#include "ai/samples/flag_attack.h"
#include "ai/samples/health.h"
#include "ai/samples/keyboard_shortcuts.h"
#include "ai/samples/move_character.h"
#include "ai/samples/set_way_point_to_position.h"
#include "ai/samples/shoot.h"
#include "ai/samples/turn_invisible.h"

// RegisterAiComponents calls this last, when the agent types that these scripts hold handles to
// are already registered. Three scripts and the health label sit outside the demo namespaces and
// are named unqualified.
void RegisterAiSampleComponents() {
    engine::RegisterComponent<ChangeState>();
    engine::RegisterComponent<DeathDemoScript>();
    engine::RegisterComponent<DropCube>();
    engine::RegisterComponent<HealthUI>();
    engine::RegisterComponent<TarvixAIDemo::Health>();
    engine::RegisterComponent<TarvixAISpace::SetWayPointToPosition>();
    engine::RegisterComponent<TarvixAIDemo::ClickToDistract>();
    engine::RegisterComponent<TarvixAIDemo::FlagAttack>();
    engine::RegisterComponent<TarvixAIDemo::PlayHitSound>();
    engine::RegisterComponent<TarvixAIDemo::MoveCharacter>();
    engine::RegisterComponent<TarvixAIDemo::Shoot>();
    engine::RegisterComponent<TarvixAIDemo::TurnInvisible>();
}
