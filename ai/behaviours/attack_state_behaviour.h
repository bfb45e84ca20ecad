#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/core/ai_helpers.h"
#include "ai/core/state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/core/field_names.h"
#include "platform/core/layers.h"
#include "platform/math/vector2.h"

class TarvixAIEnemyManager;

namespace engine {
class AudioClip;
class Collider;
}  // namespace engine

namespace TarvixAISpace {

class AlertStateBehaviour;

// Fights the current enemy in melee or from range without cover, enabled while the agent is in
// `attack` or `returningToAlert`. Each frame it keeps the agent at its fighting distance, faces
// the enemy, strafes, backs away when the enemy comes too close, attacks when the agent's turn
// has come (turns are handed out by the TarvixAIEnemyManager on the target, or drawn at random
// intervals), calls nearby agents, and once the enemy is lost walks to the last known
// position, optionally searches around it and returns the agent to `alert`. Distances are
// metres, times seconds. The operations are spread over attack_state_*.cpp by topic.
class AttackStateBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(AttackStateBehaviour, StateBehaviour)

  public:
    enum class StrafeDirection : int32_t { Left = 0, Right = 1, LeftAndRight = 2 };

    // One entry of the attack list.
    struct Attacks {
        std::string attackAnim;
        float attackDuration = 0.0f;  // seconds the attack occupies the agent
        float animT = 0.0f;           // cross-fade seconds
        bool useAudio = false;
        int audioIndex = 0;  // index in the audio asset's Attacks list
        static void Describe(engine::TypeBuilder<Attacks>& t);
    };

    AttackStateBehaviour()
        : StateBehaviour({TarvixAI::State::attack, TarvixAI::State::returningToAlert},
                         MissingAgent::silent) {}

    // ---- Scene-set fields, in declaration order.
    float moveSpeed = 5.0f;
    float turnSpeed = 5.0f;
    std::string idleAnim;
    std::string moveAnim;
    float idleMoveT = 0.25f;
    bool ranged = false;
    float distanceFromEnemy = 5.0f;  // kept outside attack turns
    float attackDistance = 1.0f;     // approached during an attack turn
    engine::LayerMask layersCheckOnAttacking;
    std::vector<Attacks> attacks;
    engine::Event attackEvent;
    bool attackInIntervals = false;
    engine::Vector2 attackInIntervalsTime{1.0f, 4.0f};  // (min, max) seconds
    bool callOthers = false;
    float callRadius = 0.0f;
    engine::LayerMask agentLayersToCall;
    float callOthersTime = 0.0f;
    bool showCallRadius = false;
    bool receiveCallFromOthers = false;
    bool moveBackwards = false;
    float moveBackwardsDistance = 5.0f;
    float moveBackwardsSpeed = 3.0f;
    std::string moveBackwardsAnim;
    float moveBackwardsAnimT = 0.25f;
    bool turnToTarget = true;
    float turnSensitivity = 0.7f;  // facing dot at or below which the agent turns in place
    bool useTurnAnims = false;
    bool strafe = false;
    StrafeDirection strafeDirection = StrafeDirection::LeftAndRight;
    float strafeSpeed = 3.0f;
    engine::Vector2 strafeTime{3.0f, 5.0f};  // (-1, -1): no time limit
    engine::Vector2 strafeWaitTime{0.3f, 1.0f};
    std::string leftStrafeAnim;
    std::string rightStrafeAnim;
    float strafeAnimT = 0.25f;
    engine::LayerMask strafeLayersToAvoid;
    float onAttackRotateSpeed = 10.0f;
    bool onAttackRotate = false;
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
    bool playAttackIdleAudio = false;
    engine::Vector2 attackIdleAudioTime{3.0f, 10.0f};
    bool playAudioOnChase = false;
    bool alwaysPlayOnChase = false;
    bool playAudioOnMoveToAttack = false;
    bool alwaysPlayOnMoveToAttack = false;

    // ---- Run-time state.
    engine::Handle<AlertStateBehaviour> alertStateBehaviour;
    engine::Handle<TarvixAIEnemyManager> enemyManager;
    int chosenAttackIndex = 0;
    bool calculatedLastEnemyPos = false;
    int checkPathElapsed = 0;
    int checkPathFrames = 3;
    int strafeCheckPathElapsed = 0;
    int searchIndex = 0;
    int strafeDir = 0;  // 0 left, 1 right
    int agentPriority = 50;
    bool idle = false;
    bool startAttackTimer = false;
    bool startAttackInIntervals = false;
    bool targetChangedTag = false;
    bool isStrafing = false;
    bool isStrafeWait = false;
    bool turningToTarget = false;
    bool returnedToAlert = false;
    bool isSearching = false;
    bool returnPatrolAudioPlayed = false;
    bool isReachable = false;
    bool attackIdleAudioPlayed = false;
    bool shouldPlayChaseAudio = false;
    bool chaseAudioPlayed = false;
    bool chaseAudioIsReady = false;
    bool moveToAttackAudioPlayed = false;
    bool isAddedToManagerInAttacks = false;
    float attackDuration = 0.0f;
    float _attackDuration = 0.0f;
    float intervalAttackTime = 0.0f;
    float _intervalAttackTime = 0.0f;
    float _callOthers = 0.0f;
    float _timeToReturnAlert = 0.0f;
    float _strafeTime = 0.0f;
    float _strafingTimer = 0.0f;
    float _strafeWaitTime = 0.0f;
    float _strafeWaitTimer = 0.0f;
    float searchTimeElapsed = 0.0f;
    float attackIdleAudTimer = 0.0f;
    float chosenAttackIdleAudTime = -1.0f;
    // Seconds the agent has held an attack turn without an attack starting.
    float _heldTurnTime = 0.0f;
    // Radius of the search for a reachable point near an unreachable enemy (ranged agents):
    // the fighting distance, so the point found is one the agent can shoot from.
    float collSize = 0.0f;
    engine::Vector3 targetPosOnAttack;
    engine::Vector3 lastEnemyPos;
    engine::Vector3 searchLocation;
    engine::Vector3 closestPointToTarget;
    engine::Vector3 enemyPoint;
    engine::Handle<engine::Transform> previousEnemy;
    std::shared_ptr<engine::AudioClip> lastPlayedChaseAudio;

    static void Describe(engine::TypeBuilder<AttackStateBehaviour>& t);

    // ---- Engagement and attacks (attack_state_behaviour.cpp).
    void Engage(engine::Transform& target);
    void IdlePosition();
    void MoveToTarget(const engine::Vector3& pos, bool runIdle);
    void Attack();
    void StopAttack();
    void AttackTimer();
    void IntervalAttackTimer();
    // [0] the minimum distance to keep, [1] the backing-away distance (0 when not backing).
    std::array<float, 2> SetDistances();
    void AddManagerAndSetInterval(engine::Transform& target);
    void AddEnemyManager(engine::Transform* currentEnemy, bool addToManager);
    void ResetEnemyManager();
    void CheckHeightAndReachable();
    // `distance` is a squared distance, the two others plain ones.
    void ReachableBehaviour(engine::Transform& target, float distance, float minDistance,
                            float backupDist);
    void NotReachableBehaviour(engine::Transform& target, float distance, float minDistance,
                               float backupDist);
    static engine::Collider* GetCollider(engine::GameObject& go);
    // Load-time correction of a backing-away distance not below the attack sight range.
    void ValidateDistance();
    // Editor value validation: also keeps the backing-away distance below the fighting one.
    void ValidateValues();

    // ---- Backing away, calls and strafing (attack_state_movement.cpp).
    void MoveBackwards(const engine::Vector3& target);
    void CallOthers();
    void TriggerStrafe();
    void Strafe();
    void StrafeMovement(int direction);
    void StrafeWaitTimer();
    void StopStrafe();
    void StopOrChangeStrafeDirection();
    void ValidateFlags();

    // ---- The lost enemy, search, return and sounds (attack_state_search.cpp).
    void GoToLocation(const engine::Vector3& location);
    void NoTarget();
    void ReturnToAlertIdle();
    void ReturnToAlert();
    void SetSearchPoint();
    void EndSearchExit();
    void ResetSearching();
    void PlayAttackIdleAudio();
    void ResetAttackIdleAudio();
    void ReadyChaseAudio();
    void PlayChaseAudio();
    void ResetChaseAudio();
    void PlayMoveToAttackAudio();
    void ResetMoveToAttackAudio() { moveToAttackAudioPlayed = false; }
    void PlaySearchStartAudio();
    void PlaySearchEndAudio();
    void PlayReturnPatrolAudio();

    void OnCreate() override;

  protected:
    void PrepareAtStart() override;
    void StateEntered() override;
    void StateUpdate() override;
    void ResetOnDisable() override;

  private:
    void UpdateWithEnemy(engine::GameObject& enemy);
    void UpdateWithoutEnemy();
    // The walk to a point handed over by a call or a command.
    void InvestigateHandedPoint();
    void WalkSearchPoint();
    bool AudioEmpty() const;
    void Play(const std::string& state, float time);
};

}  // namespace TarvixAISpace

template <>
struct engine::EnumNames<TarvixAISpace::AttackStateBehaviour::StrafeDirection> {
    static constexpr std::array<std::string_view, 3> names{"Left", "Right", "LeftAndRight"};
};
