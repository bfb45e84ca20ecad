/*
 * Gathers the AI module's start-up registration into one call. The component types go first, one
 * template call each, followed by the humanoid controller, the agent voices and finally the sample
 * scripts. Nothing here returns a result or reports a failure, so callers rely on the registries
 * being filled once the function has returned. It has to run before a scene that names these
 * components is loaded.
 */
#include "ai/register/register_ai_components.h"

#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/behaviours/alert_tag_behaviour.h"
#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/behaviours/companion_behaviour.h"
#include "ai/behaviours/companion_target_by_tag.h"
#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/behaviours/distracted_state_behaviour.h"
#include "ai/behaviours/flee_behaviour.h"
#include "ai/behaviours/going_to_cover_behaviour.h"
#include "ai/behaviours/normal_state_behaviour.h"
#include "ai/behaviours/surprised_state_behaviour.h"
#include "ai/behaviours/tarvix_ai_cover_manager.h"
#include "ai/core/agent_animator_controller.h"
#include "ai/core/hit_state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "ai/core/tarvix_ai_distance_culling.h"
#include "ai/core/tarvix_ai_distraction.h"
#include "ai/core/tarvix_ai_enemy_manager.h"
#include "ai/core/tarvix_ai_ragdoll_data.h"
#include "ai/register/agent_voices.h"
#include "ai/register/register_ai_sample_components.h"

// A new component type needs its header included above and a line of its own here. The agent,
// enemy manager, distance culling and distraction types are named without a namespace; the others
// need the TarvixAISpace qualifier.
void RegisterAiComponents() {
    engine::RegisterComponent<TarvixAI>();
    engine::RegisterComponent<TarvixAISpace::TarvixAIRagdollData>();
    engine::RegisterComponent<TarvixAIEnemyManager>();
    engine::RegisterComponent<TarvixAIDistanceCulling>();
    engine::RegisterComponent<TarvixAIDistraction>();
    engine::RegisterComponent<TarvixAISpace::NormalStateBehaviour>();
    engine::RegisterComponent<TarvixAISpace::AlertStateBehaviour>();
    engine::RegisterComponent<TarvixAISpace::AttackStateBehaviour>();
    engine::RegisterComponent<TarvixAISpace::FleeBehaviour>();
    engine::RegisterComponent<TarvixAISpace::CoverShooterBehaviour>();
    engine::RegisterComponent<TarvixAISpace::GoingToCoverBehaviour>();
    engine::RegisterComponent<TarvixAISpace::TarvixAICoverManager>();
    engine::RegisterComponent<TarvixAISpace::TarvixAIGetCoverHeight>();
    engine::RegisterComponent<TarvixAISpace::HitStateBehaviour>();
    engine::RegisterComponent<TarvixAISpace::DistractedStateBehaviour>();
    engine::RegisterComponent<TarvixAISpace::SurprisedStateBehaviour>();
    engine::RegisterComponent<TarvixAISpace::AlertTagBehaviour>();
    engine::RegisterComponent<TarvixAISpace::CompanionBehaviour>();
    engine::RegisterComponent<TarvixAISpace::CompanionTargetByTag>();
    // Evaluated for its side effects alone, since nothing takes a result.
    TarvixAISpace::AgentHumanoidController();
    // This also registers the sound bank, so the bank's sounds are available from here on,
    // including to the sample registration that follows.
    RegisterAgentVoices();
    RegisterAiSampleComponents();
}
