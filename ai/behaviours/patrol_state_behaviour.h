#pragma once
#include <string>
#include <vector>

#include "ai/core/ai_helpers.h"
#include "ai/core/state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/core/field_names.h"
#include "platform/core/layers.h"
#include "platform/core/routine.h"

namespace TarvixAISpace {

// The patrol shared by the normal and alert behaviours: walk the route (preset waypoints or
// random mesh points around the start), pause at each with a random idle animation, turn to a
// waypoint's preset facing, idle at commanded locations or on command, treat an obstacle just
// ahead of the waypoint as arrival, and play a patrol sound now and then. Speeds are metres
// (turn rates per second of blend), times seconds.
class PatrolStateBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(PatrolStateBehaviour, StateBehaviour)

  public:
    // ---- Scene-set fields.
    float moveSpeed = 3.0f;  // metres per second
    float turnSpeed = 5.0f;
    std::vector<std::string> idleAnim;  // one is picked at random for each pause
    std::string moveAnim;
    float animT = 0.25f;                   // cross-fade seconds
    engine::Vector2 idleTime{5.0f, 5.0f};  // (min, max) seconds of each pause
    bool playAudios = false;
    engine::Vector2 audioTime{10.0f, 20.0f};  // (min, max) seconds between sounds, drawn once
    bool avoidFacingObstacles = false;
    engine::LayerMask obstacleLayers = engine::LayerMask::All();
    float obstacleRayDistance = 3.0f;   // metres
    engine::Vector3 obstacleRayOffset;  // world axes, from the agent's position
    bool showObstacleRay = false;

    // ---- Run-time state.
    engine::Vector3 waypoint;  // copied from the agent's endDestination every frame
    bool isIdle = false;
    bool playedAudio = false;
    bool movedToLocation = false;
    float audioTimer = 0.0f;
    float _audioTime = 0.0f;
    float _turnToWP = 0.0f;

    static void Describe(engine::TypeBuilder<PatrolStateBehaviour>& t);

    void SetEndDestination();
    void ForceMove();
    void ResetAudio();
    void StayIdle();
    void SetIdleState();
    void AudioTimer();
    void MoveToPoint();
    void PreSetWaypointsMove();
    void RandomizedWaypointsMove();
    // One step of the walk to `waypoint`; a walk that has not arrived ends an idle pause.
    WalkStep WalkToWaypoint();
    void CorrectWaypoint();
    void ObstacleRay();
    engine::Routine Idle();
    engine::Routine AudioFinished(float duration);

  protected:
    explicit PatrolStateBehaviour(TarvixAI::State servedState)
        : StateBehaviour({servedState}, MissingAgent::warn) {}

    void PrepareAtStart() override;
    void StartInState() override;
    void StateEntered() override;
    void StateUpdate() override;
    void ResetOnDisable() override;

    // The sound kind it plays.
    virtual AudioScriptable::AudioType PatrolAudio() const = 0;
    // True while moving and sounds are suspended (the alert return to normal).
    virtual bool Suspended() const { return false; }
    // Frame step after moving, before the obstacle ray.
    virtual void AfterMove() {}
    virtual void ObstacleHit() {}
    virtual void IdleDestinationChosen() {}
    void StartIdle();
    std::string RandomIdleAnim() const;
    float FrameTime() const;
};

}  // namespace TarvixAISpace
