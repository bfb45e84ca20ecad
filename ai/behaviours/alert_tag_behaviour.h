#pragma once
#include <array>
#include <string>

#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/core/state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/core/layers.h"

namespace engine {
class Collider;
}

namespace TarvixAISpace {

// The reaction to an object carrying an alert tag, enabled (one per tag) while the agent is
// `sawAlertTag`: once, a sound and a call sending nearby agents to the object; then the
// on-sight animation, an optional walk to the object at the alert behaviour's pace, the
// reached animation, and the `alert` state. Times are seconds, distances metres.
class AlertTagBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(AlertTagBehaviour, StateBehaviour)

  public:
    AlertTagBehaviour() : StateBehaviour({TarvixAI::State::sawAlertTag}, MissingAgent::silent) {}

    // ---- Scene-set fields.
    bool checkLocation = false;
    std::string onSightAnim;
    float onSightDuration = 3.0f;
    std::string reachedLocationAnim;
    float reachedLocationDuration = 2.0f;
    float animT = 0.25f;  // cross-fade seconds of both animations
    bool playAudio = false;
    int audioIndex = 0;  // clip of the AlertTags list
    bool callOtherAgents = false;
    float callRange = 10.0f;
    bool showCallRange = false;  // editor drawing only
    engine::LayerMask otherAgentsLayers;
    bool randomizeCallPosition = false;

    // ---- Run-time state.
    engine::Handle<AlertStateBehaviour> alertStateBehaviour;  // found on the object at start
    bool audioPlayed = false;
    bool calledAgents = false;
    bool onSightDone = false;
    float _durationTimer = 0.0f;
    float onSightTimer = 0.0f;

    // Colliders a call considers at most.
    static constexpr int kMaxCalled = 20;

    static void Describe(engine::TypeBuilder<AlertTagBehaviour>& t);

    void PlayAudio();
    void CallAgents();
    bool PlayOnSightAnim();
    void DurationTimer();

  protected:
    void PrepareAtStart() override;
    void StateUpdate() override;
    void ResetOnDisable() override;

  private:
    // Where a called agent goes: the seen spot or a random point near it, and the object's own
    // position when either is the zero vector of a failed mesh query.
    engine::Vector3 CallTarget();
    // True once the walk to the object is over; a walk no path serves is skipped.
    bool WalkedToObject();

    std::array<engine::Collider*, kMaxCalled> callBuffer{};
};

}  // namespace TarvixAISpace
