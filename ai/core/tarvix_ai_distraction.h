#pragma once
#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"

// A noise maker: when triggered it distracts the agents within `distractionRadius` that a
// ray from it reaches, lowest `priorityLevel` first; only the first of them voices it.
class TarvixAIDistraction : public engine::Component {
    SANDBOX_COMPONENT(TarvixAIDistraction, engine::Component)

  public:
    bool distractOnAwake = false;  // trigger once before the first frame
    engine::LayerMask agentLayers = engine::LayerMask::All();
    float distractionRadius = 0.0f;     // metres
    bool passThroughColliders = false;  // distract without the reach test
    // Distract only the agent with the highest `priorityLevel`.
    bool distractOnlyPrioritizedAgent = false;

    static void Describe(engine::TypeBuilder<TarvixAIDistraction>& t);

    void OnStart() override;

    void TriggerDistraction();
    // Whether a ray from this object reaches the agent at `enemy` with nothing between.
    bool CheckIfReaches(engine::Transform& enemy);
};
