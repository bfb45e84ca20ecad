#pragma once
#include <array>
#include <string>
#include <vector>

#include "ai/core/state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/core/events.h"
#include "platform/core/layers.h"

namespace engine {
class Collider;
}

namespace TarvixAISpace {

// Turns the agent into a companion of its `companionTo` target, enabled by the agent instead of
// the patrols while `companionMode` is on in `normal` or `alert`. Each frame one mode, first
// match wins: run to a commanded location, step aside from a touching collider, stay put
// (`follow` off), follow (walking up to `walkIfDistance`, running beyond, for at least
// `movingWindow` seconds once started), then wander around the target or idle. Distances are
// metres, speeds metres per second, times seconds.
class CompanionBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(CompanionBehaviour, StateBehaviour)

  public:
    CompanionBehaviour()
        : StateBehaviour({TarvixAI::State::normal, TarvixAI::State::alert}, MissingAgent::silent) {}

    // ---- Scene-set fields.
    bool follow = true;
    float followIfDistance = 5.0f;  // also the longest path to a wander or side-step point
    float walkIfDistance = 8.0f;    // kept above followIfDistance
    float movingWindow = 0.3f;
    std::string idleAnim;
    std::string runAnim;
    float runSpeed = 5.0f;
    std::string walkAnim;
    float walkSpeed = 2.0f;
    float turnSpeed = 5.0f;
    std::string stayPutAnim;
    float animsT = 0.25f;  // cross-fade seconds of every animation
    bool wanderAround = false;
    engine::Vector2 wanderPointTime{3.0f, 5.0f};  // (min, max) pause at each wander point
    float wanderMoveSpeed = 2.0f;
    std::vector<std::string> wanderIdleAnims;
    std::string wanderMoveAnim;
    bool moveAwayOnContact = false;
    engine::LayerMask layersToAvoid;
    bool walkOnMoveAway = false;
    bool playAudioForIdleAndWander = false;
    engine::Vector2 audioTimer{15.0f, 30.0f};  // (min, max) between idle sounds
    bool playAudioOnFollowState = false;
    float fireEventDistance = 30.0f;
    engine::Event exceededDistanceEvent;  // every frame at or beyond fireEventDistance

    // ---- Run-time state.
    bool stayPutAudioPlayed = false;
    bool followAudioPlayed = false;
    bool choseAudioTime = false;
    bool wanderPointGenerated = false;
    bool moveToAvoidContact = false;
    bool isMoving = false;
    float _audioTimer = 0.0f;
    float _chosenAudioTime = 0.0f;
    float _wanderPointTimer = 0.0f;
    float _chosenWanderPointTime = 0.0f;
    float isMovingTimer = 0.0f;
    std::string chosenWanderIdleAnim;
    engine::Vector3 wanderPoint;  // wander or side-step destination

    // Colliders the contact check looks at.
    static constexpr int kMaxContacts = 7;

    static void Describe(engine::TypeBuilder<CompanionBehaviour>& t);

    // `distanceToTarget` is the squared distance.
    void FollowTarget(float distanceToTarget);
    void Idle();
    void IdleAudio();
    void StayPut();
    void PlayFollowAudio();
    void GenerateWanderPoint();
    void Wander();
    void MoveToCalledLocation();
    void CheckSkin();
    void MoveToAvoidContact();
    bool CheckIfGoodToStop() const;
    void ResetFlags();

  protected:
    bool StaysEnabledAtStart(const TarvixAI& agent) const override;
    void PrepareAtStart() override;
    void StateUpdate() override;
    void ResetOnDisable() override { ResetFlags(); }

  private:
    bool FollowWindowOpen() const { return isMoving && isMovingTimer < movingWindow; }
    // True for a found point with a complete path from the agent no longer than
    // followIfDistance (a failed path measures 0).
    bool WithinFollowReach(const engine::Vector3& point) const;
    void PlayKind(AudioScriptable::AudioType kind, bool& played);
    float AgentHeight() const;

    std::array<engine::Collider*, kMaxContacts> contacts{};
};

}  // namespace TarvixAISpace
