#include "ai/register/register_ai_components.h"

#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/behaviours/normal_state_behaviour.h"
#include "ai/core/agent_animator_controller.h"
#include "ai/core/tarvix_ai.h"

void RegisterAiComponents() {
    engine::RegisterComponent<TarvixAI>();
    engine::RegisterComponent<TarvixAISpace::NormalStateBehaviour>();
    engine::RegisterComponent<TarvixAISpace::AlertStateBehaviour>();
    TarvixAISpace::AgentHumanoidController();
}
