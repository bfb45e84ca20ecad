#pragma once
#include <vector>

#include "ai/core/tarvix_ai.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

// Keyboard shortcuts of the sample scenes that re-state, hit, kill or revive agents, and one
// that drops a cube. Keys count in the frame they went down.

// E sends the agent on this object to `normal`, R to `alert` (both revive a dead agent).
class ChangeState : public engine::Component {
    SANDBOX_COMPONENT(ChangeState, engine::Component)

  public:
    engine::Handle<TarvixAI> tarvix;  // looked up on the same object at start

    static void Describe(engine::TypeBuilder<ChangeState>& t);

    void OnStart() override;
    void OnUpdate() override;
};

// E hits every listed agent and takes 10 from its Health; at 0 the first two die by animation,
// the rest as ragdolls (dead agents are asked again and refuse). R heals them to their maximum
// and revives them in `normal`. Destroyed agents are skipped.
class DeathDemoScript : public engine::Component {
    SANDBOX_COMPONENT(DeathDemoScript, engine::Component)

  public:
    static constexpr float kDamagePerPress = 10.0f;
    static constexpr float kRagdollDelay = 0.5f;  // seconds before the ragdoll takes over
    static constexpr size_t kAnimatedDeaths = 2;  // agents that die by animation

    std::vector<engine::Handle<TarvixAI>> tarvixAI;

    static void Describe(engine::TypeBuilder<DeathDemoScript>& t);

    void OnUpdate() override;

  private:
    void HitAll();
    void ReviveAll();
};

// Space activates `cube`.
class DropCube : public engine::Component {
    SANDBOX_COMPONENT(DropCube, engine::Component)

  public:
    engine::Handle<engine::GameObject> cube;

    static void Describe(engine::TypeBuilder<DropCube>& t);

    void OnUpdate() override;
};
