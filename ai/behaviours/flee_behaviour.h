#pragma once
#include <limits>
#include <string>

#include "ai/core/ai_helpers.h"
#include "ai/core/state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/core/events.h"

namespace TarvixAISpace {

// Runs away instead of fighting, from the agent's attack slot: in legs directly away from the
// enemy (each leg to the point mirrored through the agent, or a random one when that is out of
// reach, a new leg only once the last arrived) until the enemy is lost at `distanceRun` or
// more, or, with `goToPosition`, to the safe `setPosition`, firing `reachEvent` there. Either
// way the agent then turns `alert`. The agent's `isFleeing` is set meanwhile; a hit keeps it
// and the enemy. Distances are metres.
class FleeBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(FleeBehaviour, StateBehaviour)

  public:
    FleeBehaviour() : StateBehaviour({TarvixAI::State::attack}, MissingAgent::warn) {}

    // ---- Scene-set fields.
    float distanceRun = 10.0f;  // also the radius of the random flee point
    float moveSpeed = 5.0f;
    float turnSpeed = 5.0f;
    std::string moveAnim;
    float moveAnimT = 0.25f;
    bool goToPosition = false;
    engine::Vector3 setPosition;  // world
    bool showPosition = false;
    engine::Event reachEvent;
    bool playAudio = false;
    bool alwaysPlayAudio = false;

    // ---- Run-time state.
    engine::Handle<engine::GameObject> lastEnemy;
    engine::Vector3 fleePosition;
    bool isMoving = false;
    // Complete path length to the safe goal, metres; infinite while no complete path is known.
    float cornersDist = std::numeric_limits<float>::infinity();
    int _framesElapsed = 5;
    // Where the run to `setPosition` heads: the position itself, or the reachable point nearest
    // it when no path reaches it (arriving there fires no `reachEvent`).
    engine::Vector3 safeGoal;
    bool safeGoalIsSetPosition = false;
    bool hasSafeGoal = false;

    const engine::Vector3& fleeingTo() const { return fleePosition; }

    static void Describe(engine::TypeBuilder<FleeBehaviour>& t);

    void OnCreate() override;
    void Flee();
    void Move(const engine::Vector3& pos);
    void PlayAudio();

  protected:
    void StateEntered() override;
    void StateUpdate() override;
    void ResetOnDisable() override;

  private:
    void FleeToPosition();
    void FleeAway();
    void RefreshSafeGoal();
    // The next leg away from `enemy`: the mirrored point, else a bounded random draw; none when
    // neither is a reachable point.
    std::optional<engine::Vector3> NextLeg(const engine::Vector3& enemy);
};

}  // namespace TarvixAISpace
