#pragma once
#include <array>
#include <memory>
#include <string>

#include "ai/core/ai_helpers.h"
#include "ai/core/state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/core/events.h"
#include "platform/core/field_names.h"
#include "platform/core/layers.h"
#include "platform/math/vector2.h"

class TarvixAIEnemyManager;

namespace engine {
class Collider;
}

namespace TarvixAISpace {

class AlertStateBehaviour;
class GoingToCoverBehaviour;

// A ranged agent that fights from cover, enabled while the agent is in `attack` or
// `returningToAlert` with `coverShooterMode` on. It gives itself attack turns: while an enemy
// is known and no turn runs, a countdown drawn from `shootEvery` runs; when it elapses the
// agent's Attack() starts a turn, the agent closes to `attackDistance`, confirms its line of
// fire over six frames, aims, and fires one shot (`shootEvent`) every `singleShotDuration`
// until the turn's shooting time has run. Outside turns it holds `distanceFromEnemy` and, at
// first sight and after each turn, decides between staying in the open and taking cover
// (`goingToCover`). Once the enemy is lost it walks to the last position, may search around
// it, and returns the agent to `alert`. Distances are metres, times seconds.
//
// Interface with GoingToCoverBehaviour (on the same object; see its header for the other way):
// while the agent is in `goingToCover`, that component calls `CallOthers()`,
// `TimeUntilAttack()`, `FoundNoCover()`, `GetTargetCover()` and
// `CheckIfTargetSeenFromPoint(point, true, height)`, and reads the move settings,
// `distanceFromEnemy`, `coverBlownDecision` and `changeCoverFrequency`. This component reads
// its `coverLayers`, `lastCover` and `onlyAttackAfterCover` and calls `RemoveCoverOccupation()`.
// Without a GoingToCoverBehaviour the agent never takes cover: every decision for cover fights
// in the open instead (`FoundNoCover`), and the start logs one warning.
//
// The operations are spread over cover_shooter_*.cpp by topic.
class CoverShooterBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(CoverShooterBehaviour, StateBehaviour)

  public:
    enum class FirstSightDecision : int32_t { AlwaysAttack = 0, TakeCover = 1, Randomize = 2 };
    enum class CoverBlownDecision : int32_t { AlwaysAttack = 0, TakeCover = 1, Randomize = 2 };
    enum class AttackEnemyCover : int32_t {
        AlwaysAttackCover = 0,
        AlwaysAttackEnemy = 1,
        Randomize = 2
    };

    CoverShooterBehaviour()
        : StateBehaviour({TarvixAI::State::attack, TarvixAI::State::returningToAlert},
                         MissingAgent::silent) {}

    // ---- Scene-set fields, in declaration order.
    float moveSpeed = 5.0f;
    float turnSpeed = 5.0f;
    std::string idleAnim;
    std::string moveAnim;
    float idleMoveT = 0.25f;
    float distanceFromEnemy = 20.0f;  // held outside turns; MoveTo's closest-point distance
    float attackDistance = 20.0f;     // held during a turn
    engine::LayerMask layersCheckOnAttacking;  // a first hit on these blocks a shot
    std::string shootingAnim;
    float shootingAnimT = 0.1f;              // the first shot of a turn aims shootingAnimT + 0.15 s
    engine::Event shootEvent;                // once per shot; the shot goes to hitPoint
    engine::Vector2 shootEvery{3.0f, 5.0f};  // countdown between turns, (min, max) seconds
    float singleShotDuration = 0.5f;         // seconds between two shots of a turn
    float delayBetweenEachShot = 0.2f;       // kept for scene files; nothing reads it
    engine::Vector2 totalShootTime{2.0f, 4.0f};  // shooting time of a turn, (min, max)
    FirstSightDecision firstSightDecision = FirstSightDecision::Randomize;
    CoverBlownDecision coverBlownDecision = CoverBlownDecision::Randomize;
    AttackEnemyCover attackEnemyCover = AttackEnemyCover::Randomize;
    int braveMeter = 0;            // <= 0 always takes cover after a turn, >= 10 never
    int changeCoverFrequency = 0;  // < 1 never leaves the last cover, > 9 always
    bool callOthers = false;
    float callRadius = 0.0f;
    bool showCallRadius = false;
    engine::LayerMask agentLayersToCall;
    float callOthersTime = 0.0f;
    bool receiveCallFromOthers = false;
    bool moveBackwards = false;
    float moveBackwardsDistance = 5.0f;
    float moveBackwardsSpeed = 3.0f;
    std::string moveBackwardsAnim;
    float moveBackwardsAnimT = 0.25f;
    bool moveBackwardsAttack = false;
    bool strafe = false;
    float strafeSpeed = 5.0f;
    engine::Vector2 strafeTime{3.0f, 5.0f};  // (-1, -1): no time limit
    engine::Vector2 strafeWaitTime{0.2f, 1.0f};
    std::string leftStrafeAnim;
    std::string rightStrafeAnim;
    float strafeAnimT = 0.25f;
    engine::LayerMask strafeLayersToAvoid;
    bool searchLocationRadius = false;
    float timeToStartSearch = 2.0f;
    int searchPoints = 3;
    std::string searchPointAnim;
    float pointWaitTime = 3.0f;
    std::string endSearchAnim;
    float endSearchAnimTime = 3.0f;
    float searchAnimsT = 0.25f;
    bool playAudioOnSearchStart = false;
    bool playAudioOnSearchEnd = false;
    std::string returnPatrolAnim;
    float returnPatrolAnimT = 0.25f;
    float returnPatrolTime = 3.0f;
    bool playAudioOnReturnPatrol = false;
    bool playAudioOnChase = false;
    bool alwaysPlayOnChase = false;
    bool playAudioDuringShooting = false;
    bool alwaysPlayDuringShooting = false;
    bool playAudioOnMoveToShoot = false;
    bool alwaysPlayOnMoveToShoot = false;

    // ---- Properties.
    engine::Handle<engine::Transform> enemyCover;  // the cover the enemy hides behind
    engine::Vector3 hitPoint;  // where the last line-of-fire test first hit something

    // ---- Run-time state.
    engine::Handle<AlertStateBehaviour> alertStateBehaviour;
    engine::Handle<TarvixAIEnemyManager> enemyManager;
    engine::Handle<GoingToCoverBehaviour> gtcBehaviour;
    engine::Handle<engine::Transform> previousEnemy;
    engine::Handle<engine::Collider> enemyColl;
    bool targetChangedTag = false;
    bool abortStrafe = false;
    bool sawEnemyOnce = false;
    bool startTimeUntilAttack = false;
    bool isStrafeWait = false;
    bool isStrafing = false;
    bool isAttacking = false;  // shooting has begun in the current turn
    bool singleShotPass = false;
    bool shouldAttackCover = false;
    bool isMovingBackwards = false;
    bool changeStrafeDir = false;
    bool braveWait = false;
    bool shootAnimTriggered = false;
    bool calculatedLastEnemyPos = false;
    bool isSearching = false;
    bool returnPatrolAudioPlayed = false;
    bool isReachable = false;
    bool hitFriendlyFireLayer = false;
    bool isMoving = false;
    bool shouldPlayChaseAudio = false;
    bool chaseAudioIsReady = false;
    bool chaseAudioPlayed = false;
    bool duringShootingAudioPlayed = false;
    float _callOthers = 0.0f;
    float _timeToReturnAlert = 0.0f;
    float _timeUntilAttack = 0.0f;
    float timeUntilAttackElapsed = 0.0f;
    float _totalShootTime = 0.0f;
    float _totalShootTimer = 0.0f;
    float _strafeTime = 0.0f;
    float _strafeTimer = 0.0f;
    float _strafeWaitTime = 0.0f;
    float _strafeWaitTimer = 0.0f;
    float _singleShotTimer = 0.0f;
    float _shootAnimTCompleteTimer = 0.0f;
    float searchTimeElapsed = 0.0f;
    int checkPathFrames = 5;
    int checkPathElapsed = 0;
    int strafingDir = 0;  // 0 left, 1 right
    int strafeCheckPathElapsed = 0;
    int agentPriority = 50;
    int searchIndex = 0;
    int enemySeenFrames = 0;
    engine::Vector3 lastEnemyPos;
    engine::Vector3 searchLocation;

    static void Describe(engine::TypeBuilder<CoverShooterBehaviour>& t);

    // ---- Engagement and turns (cover_shooter_behaviour.cpp).
    void Engage(engine::Transform& target, bool foundNoCoverPass);
    // [0] the minimum distance, [1] the backing-away distance (0 when not backing away).
    std::array<float, 2> SetDistances();
    void CheckHeightAndReachable();
    void ReachableBehaviour(float minDistance, float backupDistTemp, bool foundNoCoverPass);
    void UnreachableBehaviour(float minDistance);
    void ReachDistance();
    void IdleStance();
    void MoveToTarget(const engine::Vector3& pos);
    void TimeUntilAttack();
    void TurnToAttack();
    void AttackCoverDecision();
    void AddEnemyManager(engine::Transform* currentEnemy, bool addToManager);
    void StopAttack();
    void ResetAttackFlags();
    void AllAttackStopReset();

    // ---- Shooting and the line of fire (cover_shooter_shooting.cpp).
    void Attack(bool movingBackwards);
    void ShootAnim();
    void AttackingTimers();
    bool CanSeeTarget(bool onAttacking);
    bool CheckIfTargetSeenFromPoint(const engine::Vector3& point, bool useNewCenterPos,
                                    float centerPosH);
    engine::Collider* GetTargetCollider(engine::Transform* currentEnemy);
    engine::Transform* GetTargetCover();
    void ReadyChaseAudio();
    void PlayChaseAudio();
    void PlayMoveToShootAudio();
    void PlayDuringShootingAudio();

    // ---- Strafing, backing away and calls (cover_shooter_movement.cpp).
    void Strafe();
    void StrafeMovement(int direction);
    void StrafeWait();
    void StopStrafe();
    void ChangeStrafeDirection();
    void IdleAnim();
    void MoveBackwards(const engine::Vector3& target);
    void CallOthers();
    void FoundNoCover();

    // ---- The lost enemy, search and return (cover_shooter_search.cpp).
    void NoTargetInView();
    void GoToLocation(const engine::Vector3& location);
    void NoTarget();
    void ReturnToAlertIdle();
    void ReturnToAlert();
    void SetSearchPoint();
    void EndSearchExit();
    void ResetSearching();
    void ResetTimers();
    void ResetTimeUntilAttack();
    void ValidateFlags();
    void ResetEnemyManager();
    void ResetChaseAudio();
    void PlaySearchStartAudio();
    void PlaySearchEndAudio();
    void PlayReturnPatrolAudio();

    // Editor value validation: keeps the backing-away distance below the held distance.
    void ValidateValues();
    void OnCreate() override;

  protected:
    void PrepareAtStart() override;
    void StateEntered() override;
    void StateUpdate() override;
    void ResetOnDisable() override;

  private:
    void NoTargetSequence();
    // The walk to a point handed over by a caller.
    void InvestigateHandedPoint();
    void WalkSearchPoint();
    // Goes to cover, or fights in the open when the agent has no cover behaviour.
    void SeekCover();
    void ReachableInRange(float minDistance, bool foundNoCoverPass);
    void ReachableWithinBackup();
    bool AudioEmpty() const;
    void Play(const std::string& state, float time);
    engine::LayerMask LineOfFireMask() const;

    // Whether `a` lies under `b` or `b` under `a`.
    static bool EitherUnder(const engine::Transform& a, const engine::Transform& b);
};

}  // namespace TarvixAISpace

template <>
struct engine::EnumNames<TarvixAISpace::CoverShooterBehaviour::FirstSightDecision> {
    static constexpr std::array<std::string_view, 3> names{"AlwaysAttack", "TakeCover",
                                                           "Randomize"};
};
template <>
struct engine::EnumNames<TarvixAISpace::CoverShooterBehaviour::CoverBlownDecision> {
    static constexpr std::array<std::string_view, 3> names{"AlwaysAttack", "TakeCover",
                                                           "Randomize"};
};
template <>
struct engine::EnumNames<TarvixAISpace::CoverShooterBehaviour::AttackEnemyCover> {
    static constexpr std::array<std::string_view, 3> names{"AlwaysAttackCover", "AlwaysAttackEnemy",
                                                           "Randomize"};
};
