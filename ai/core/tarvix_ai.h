#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/core/animation_manager.h"
#include "ai/core/audio_scriptable.h"
#include "ai/core/vision.h"
#include "ai/core/waypoints.h"
#include "platform/core/component.h"
#include "platform/core/events.h"
#include "platform/core/field_names.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_types.h"

namespace TarvixAISpace {
class AgentPathPrefetch;
}

namespace engine {
class Animator;
struct Avatar;
class AudioSource;
class AudioClip;
class CapsuleCollider;
class Collider;
class NavMeshAgent;
class NavMeshWorld;
}  // namespace engine

// An enemy (or companion) agent: holds its state, one behaviour component per state in its
// slots, the settings shared by every behaviour and the runtime data they read and write.
// Each frame it runs vision and keeps exactly the current state's behaviour enabled; the
// behaviours act through its operations. Distances are metres, angles degrees, times game
// seconds. The operations are spread over tarvix_ai_*.cpp by topic.
class TarvixAI : public engine::Component {
    SANDBOX_COMPONENT(TarvixAI, engine::Component)

  public:
    enum class State : int32_t {
        normal = 0,
        alert = 1,
        attack = 2,
        goingToCover = 3,
        sawAlertTag = 4,
        returningToAlert = 5,
        surprised = 6,
        distracted = 7,
        hit = 8,
        death = 9,
    };
    using Behaviour = engine::Handle<engine::Component>;
    using AudioType = TarvixAISpace::AudioScriptable::AudioType;

    // ---- Scene-set configuration, in declaration order.
    bool useRootMotion = false;
    engine::Vector3 centerPosition{0.0f, 1.2f, 0.0f};  // world-axis offset to the eye
    bool showCenterPosition = true;
    engine::LayerMask groundLayers = engine::LayerMask::All();  // empty becomes all at start
    std::shared_ptr<TarvixAISpace::AudioScriptable> audioScriptable;
    engine::Handle<engine::AudioSource> agentAudio;
    TarvixAISpace::Waypoints waypoints;
    TarvixAISpace::Vision vision;
    bool checkEnemyContact = false;
    float enemyContactRadius = 1.2f;  // metres
    bool showEnemyContactRadius = false;
    bool friendly = false;  // never takes an enemy by sight or contact
    bool distanceCull = false;
    std::string animToPlayOnCull;
    bool ignoreUnreachableEnemy = false;
    std::vector<engine::Vector3> fallBackPoints;  // world metres
    bool showPoints = false;
    bool warnEmptyBehavioursOnStart = true;  // editor switches, not read by the game
    bool warnEmptyAnimations = true;
    bool warnEmptyAudio = false;
    bool warnAnomaly = true;
    bool useNormalStateOnAwake = false;
    Behaviour normalStateBehaviour;
    bool useAlertStateOnAwake = false;
    Behaviour alertStateBehaviour;
    Behaviour attackStateBehaviour;
    bool coverShooterMode = false;
    Behaviour coverShooterBehaviour;
    Behaviour goingToCoverBehaviour;
    bool useSurprisedState = false;
    Behaviour surprisedStateBehaviour;
    bool canDistract = true;
    Behaviour distractedStateBehaviour;
    float priorityLevel = 50.0f;
    bool turnAlertOnDistract = false;
    bool playDistractedAudios = false;
    bool useHitCooldown = false;
    int maxHitCount = 3;       // hits accepted per window
    float hitCooldown = 5.0f;  // window, seconds
    Behaviour hitStateBehaviour;
    std::string deathAnim;
    float deathAnimT = 0.25f;  // seconds
    bool playDeathAudio = false;
    float deathCallRadius = 10.0f;  // metres
    engine::LayerMask agentLayersToDeathCall;
    bool showDeathCallRadius = false;
    engine::Event deathEvent;
    bool useRagdoll = false;
    bool useNaturalVelocity = false;
    engine::Handle<engine::Transform> hipBone;
    engine::Vector3 deathRagdollForce;  // impulse, agent's local axes
    bool destroyOnDeath = false;
    float timeBeforeDestroy = 5.0f;  // seconds
    bool companionMode = false;
    engine::Handle<engine::Transform> companionTo;
    Behaviour companionBehaviour;

    // ---- References found at start, or when first needed before it.
    mutable engine::Handle<engine::Animator> anim;
    mutable engine::Handle<engine::NavMeshAgent> navmeshAgent;
    mutable engine::Handle<engine::CapsuleCollider> capsuleCollider;
    engine::NavMeshPath path;  // reused by every path calculation
    mutable TarvixAISpace::AnimationManager animManager;

    // ---- Runtime properties, read and written by behaviours and scripts. Grouped by size
    // so that the agent packs without holes.
    engine::Handle<engine::GameObject> enemyToAttack;
    std::string sawAlertTagName;
    engine::Handle<engine::Transform> sawAlertTagObject;
    engine::Handle<engine::GameObject> hitEnemy;
    State state = State::normal;
    State previousState = State::normal;
    int waypointIndex = -1;
    int knockOutRegister = 0;
    float captureEnemyTimeStamp = 0.0f;
    float distanceToEnemySqrMag = 0.0f;
    float distanceToEnemy = 0.0f;
    engine::Vector3 endDestination;
    engine::Vector3 checkEnemyPosition;
    engine::Vector3 enemyColPoint;
    engine::Vector3 enemyPosOnSurprised;
    engine::Vector3 sawAlertTagPos;
    engine::Vector3 defaultCenterPos;
    engine::Vector3 pathCorner;
    bool isPathReachable = false;
    bool isAttacking = false;
    bool movedToLocation = false;
    bool ignoreMoveToLocation = false;
    bool stayIdle = false;
    bool isIdle = false;
    bool hitRegistered = false;
    bool hitWhileInCover = false;
    bool tookCover = false;
    bool callOthersOnHit = false;
    bool stayAlertUntilPos = false;
    bool isFleeing = false;
    const engine::Vector3& StartPosition() const { return startPosition; }
    void SetStartPosition(const engine::Vector3& position) { startPosition = position; }

    static void Describe(engine::TypeBuilder<TarvixAI>& t);

    // ---- Lifecycle.
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnRootMotion() override;

    // ---- Core and switching (tarvix_ai_core.cpp).
    // Logs "Trying to set state to a value that is not defined." for an undefined value.
    void SetState(State stateToTurnTo);
    void CheckState();
    void EnableBehaviour(const Behaviour& behaviour);
    void DisableAllBehaviours();
    // Scripting entry that also revives a dead agent: "normal" or "alert".
    void ChangeState(std::string stateStr);
    bool IsCompanion(const engine::GameObject* enemy) const;
    void ResetCenterPosition() { centerPosition = defaultCenterPos; }
    void PrintWarning(bool logState, const std::string& warningMsg) {}
    void ComponentsOnAwake();
    // The load-time value validation (start switches, route, behaviours off, alert tags,
    // looking transform, audio source, fallback points).
    void ValidateValues();
    // The agent's centre: position plus centerPosition.
    engine::Vector3 Eye() const;

    // ---- Movement and navigation (tarvix_ai_movement.cpp).
    bool MoveTo(engine::Vector3 location, float moveSpeed, float turnSpeed,
                const std::string& animName, float animT, const std::string& dir,
                float closestPointDistance);
    bool GoToCorner(const std::string& anim, float animT, float moveSpeed, float turnSpeed,
                    const std::string& dir);
    void GetNextCorner();
    void RotateTo(engine::Vector3 location, float speed);
    bool TurnTo(engine::Vector3 location, const std::string& leftTurnAnim,
                const std::string& rightTurnAnim, float animT, float turnSpeed, bool playAnims);
    int AngleDir(const engine::Vector3& fwd, const engine::Vector3& targetDir,
                 const engine::Vector3& up) const;
    std::string GetTurnAnim(const std::string& dir) const;
    engine::Vector3 NextWayPoint();
    bool CheckWayPointRotation() const;
    bool WayPointTurning();
    engine::Vector3 RandomNavMeshLocation();
    bool IsPointOnNavMesh(const engine::Vector3& point, float radius) const;
    engine::Vector3 GetSamplePosition(const engine::Vector3& point, float range) const;
    engine::Vector3 ValidateYPoint(const engine::Vector3& pos) const;
    bool IsPathReachable(const engine::Vector3& position, bool addAsLastCalcPath);
    bool ClosestNavMeshPoint(const engine::Vector3& center, float range, engine::Vector3& result);
    engine::Vector3 RandomSpherePoint(const engine::Vector3& point, float range, bool divideRange);
    float CalculateCornersDistanceFrom(const engine::Vector3& beginLocation,
                                       const engine::Vector3& destination) const;
    // The same, also giving the path's status (a failed path measures 0).
    float CalculateCornersDistanceFrom(const engine::Vector3& beginLocation,
                                       const engine::Vector3& destination,
                                       engine::NavMeshPathStatus& status) const;
    bool FindClosestEdge(const engine::Vector3& point, engine::Vector3& hitPoint) const;
    // Redraws RandomNavMeshLocation makes before falling back to the agent's position.
    static constexpr int kMaxRandomLocationDraws = 30;

    // ---- Vision (tarvix_ai_vision.cpp).
    void VisionCheck();
    void SawAlertTag(engine::GameObject& alertObj, int index);
    bool RayCastObjectColliders(engine::GameObject& go, engine::LayerMask layersToHit,
                                int minDetectionScore);
    bool CheckTargetVisibleWithRay(const engine::Transform& target, const engine::Vector3& startDir,
                                   const engine::Vector3& targetDir, float rayDistance,
                                   engine::LayerMask layers);
    bool CheckObjectCompletelyVisible(const engine::GameObject* go, engine::LayerMask layersToHit,
                                      int minDetectionScore);
    float PreviousStateVAngle() const;
    float PreviousStateVRange() const;
    void SurroundingsCheck();
    engine::GameObject* CheckSurroundingForTarget();
    void IgnoreEnemy(engine::Collider* enemyColl);
    // In `hit` it records the enemy's fields but changes no state: only the hit state's own
    // finish (SetEnemyOnHitFinish) moves a hit agent on.
    void SetEnemy(engine::GameObject& enemy, bool turnStateToAttack, bool randomizePoint);
    void SetEnemyOnHitFinish(engine::GameObject& enemy, bool turnStateToAttack,
                             bool randomizePoint);
    void Surprised();
    void TurnToAttackState();

    // ---- Commands (tarvix_ai_commands.cpp). Commands received before the agent's start
    // (and ChangeState and SetEnemy) are held and carried out in order right after its start
    // sequence, so they meet a started agent and are not overridden by its first state.
    void MoveToLocation(engine::Vector3 location, bool randomize);
    void IgnoreMoveToLocation();
    void RemoveMoveToLocation();
    // Logs "StayIdle() only works when the AI is in normal, alert and distracted states."
    // outside those states.
    void StayIdle();
    void IgnoreStayIdle();
    bool IsIdle() const;
    void Attack();
    void StopAttack();
    void SetTarget(engine::GameObject* enemy, bool randomizePoint, bool applyAttackVisionForFrame);
    void Hit(engine::GameObject* enemy, bool callOthers);
    void KnockOut(engine::GameObject* enemy, bool callOthers);
    void TurnToHitState(const std::string& typeOfHit, engine::GameObject* enemy, bool callOthers);
    void CleanKnockOutRegister();
    void ManageHitsCooldown();
    void Distract(engine::Vector3 location, bool playAudio);

    // ---- Audio (tarvix_ai_audio.cpp).
    void SetAgentAudio();
    // Logs "A behaviour checked for an audio scriptable to play an audio but the property was
    // empty." as a warning when `warnEmptyAudio` is on.
    bool IsAudioScriptableEmpty() const;
    bool PlayAudio(const std::shared_ptr<engine::AudioClip>& clip);
    void StopAudio();
    // Seconds of the clip now on the agent's audio source (0 without one).
    float CurrentClipLength() const;

    // ---- Death, ragdoll and distance culling (tarvix_ai_death.cpp).
    // Kills the agent now; `enemy` is the killer (may be null). Ignored when dead or disabled
    // unless `comingFromDeathDoll`.
    void Death(bool callOthers, engine::GameObject* enemy, bool comingFromDeathDoll);
    // Enters `death` at once playing `deathAnim`; the rest of Death follows `timeToRagdoll`
    // seconds later through the scheduled DeathDollCall. Ignored when dead or disabled.
    void DeathDoll(float timeToRagdoll, bool callOthers, engine::GameObject* enemy);
    void DeathDollCall();
    void CancelDeathDoll() { CancelInvoke("DeathDollCall"); }
    // Stops everything that makes the agent act (behaviours, navigation, enemy).
    void DeathReset();
    void DestroyMe();
    void CancelDestroy() { CancelInvoke("DestroyMe"); }
    // Sends the agents on `agentLayersToDeathCall` within `deathCallRadius` (at most 5
    // colliders) after the killer, or to the body when there is none.
    void CallOthersOnDeath(bool callOthers, engine::GameObject* enemy);
    // Goes limp (`useRagdoll`, with the `deathRagdollForce` impulse on the hip) or plays
    // `deathAnim`. Logs the warning "The set hip bone doesn't have a Rigidbody component. No
    // force will be applied." for a hip without a body.
    void RagdollOrDeathAnim();
    // The ragdoll switch. The ragdoll is every collider below the agent's own object; at
    // rest each is a trigger on a kinematic body that follows the animation, and each
    // carries a TarvixAIRagdollData with the local pose it had when first collected.
    // Collecting again keeps the list's order and adds only colliders not yet listed.
    void CollectRagdollColliders();
    // Capsule and animator off; bone colliders solid and their bodies simulated.
    void EnableRagdoll();
    // Bone colliders back to triggers on still kinematic bodies (with `reset`, at their
    // recorded local pose); capsule and animator on.
    void DisableRagdoll(bool reset);
    const std::vector<engine::Handle<engine::Collider>>& GetRagdollColliders() const {
        return ragdollColls;
    }
    // Collects, then the bones in collection order (the first is normally the hip).
    std::vector<engine::Handle<engine::Transform>> GetRagdollTransforms();
    // The agent's side of distance culling; nothing happens without a culling service.
    void AddDistanceCulling();
    // With `enableObject` the agent's object is activated again (a culled agent comes back).
    void RemoveDistanceCulling(bool enableObject);
    bool CheckDistanceCulling() const;
    // With `distanceCull`: registered in `normal` and `alert`, unregistered above them.
    void CheckDistanceCullingWithState();

    // Test access to private counters.
    int visionPulsePhase() const { return visionCheckElapsed; }
    void SetVisionPulsePhase(int frames) { visionCheckElapsed = frames; }
    int closestPointCounter() const { return closestPointElapsed; }
    int hitCountInWindow() const { return hitCount; }
    engine::Collider* ignoredEnemyCollider() const {
        return rare ? rare->ignoredEnemy.get() : nullptr;
    }
    bool turningToCorner() const { return isturningToCorner; }
    size_t cornersLeft() const { return cornersEnd - nextCorner; }

    // ---- The path batch (agent_path_prefetch.h).
    int pathPrefetchSlot() const { return prefetchSlot; }
    void SetPathPrefetchSlot(int slot) { prefetchSlot = slot; }
    // Whether the agent asked for the path to its goal in the frame before `frame` and, as
    // far as can be told before its update, will ask again.
    bool WalkedLastFrame(int64_t frame) const;
    const engine::Vector3& PathGoal() const { return lastCalculatedPath; }
    // Whether that goal was found on the mesh of `meshVersion` already.
    bool PathGoalOnMesh(uint64_t meshVersion) const {
        return goalOnMeshVersion == meshVersion && goalOnMesh == lastCalculatedPath;
    }
    engine::Transform& visionTransform() const;
    // Whether the vision pulse falls in this frame's update (unless something changes the
    // agent first).
    bool VisionPulseDue() const {
        return state != State::hit && state != State::death &&
               visionCheckElapsed >= vision.pulseRate;
    }
    // The layers a pulse's sight rays test.
    engine::LayerMask SightRayLayers() const;
    // Where the multi-ray sight aims at one collider of a target, seen from `eye` by an agent
    // standing at `position`, and the rays' length.
    static constexpr int kSightRaysPerCollider = 3;
    struct SightAims {
        std::array<engine::Vector3, kSightRaysPerCollider> points;
        float length = 0.0f;
    };
    static SightAims AimsAt(const engine::Collider& collider, const engine::Vector3& eye,
                            const engine::Vector3& position);

  private:
    // Looks up the animator, capsule and navigation agent that are still missing.
    void FindReferences() const;
    // Whether the three were found on this object and none of its components has come or
    // gone since, so none is missing (nothing is looked up or asked of their handles).
    bool ReferencesStillFound() const;
    // Whether the corner after pathCorner lies in a straight walk over the mesh.
    bool NextCornerInStraightReach() const;
    // Before start: holds the command and returns true.
    bool DeferUntilStarted(std::function<void()> command);
    void RunCommandsReceivedBeforeStart();
    // Slot order used by EnableBehaviour and DisableAllBehaviours.
    std::array<Behaviour*, 9> Slots();
    // Vision pulse steps.
    void ChooseCone(float& angle, float& range) const;
    bool LiesUnderEitherWay(const engine::Transform& a, const engine::Transform& b) const;
    bool SkipOwnOrCompanion(const engine::Collider& c) const;
    bool ReactToAlertTag(engine::Collider& c, float coneAngle);
    static constexpr int kMaxSeen = 5;            // hostiles ray-tested per pulse
    static constexpr int kMaxVisionResults = 20;  // colliders one pulse's overlap reports
    bool HostileInSight(engine::Collider& c, float coneAngle,
                        const std::array<engine::Collider*, kMaxSeen>& seen, int seenCount);
    void SortNearestFirst(std::array<engine::Collider*, kMaxSeen>& seen, int seenCount) const;
    bool MultiRayVisible(engine::GameObject& go, const std::vector<engine::Collider*>& colliders,
                         engine::LayerMask layersToHit, int minDetectionScore);
    void ForgetEnemy();
    void TakeEnemy(engine::Collider& c);
    void ReactToSighting();
    float ViewAngle(const engine::Vector3& point) const;
    float SightCeiling() const;
    void RecomputeEnemyDistance();
    int VisibleRayScore(const engine::Vector3& origin, const engine::Vector3& direction,
                        float length, engine::LayerMask layers, const engine::GameObject& go,
                        bool dropZeroPoint, float sphereRadius);
    engine::NavMeshWorld* NavWorld() const;
    engine::Vector3 ValidateGoal(const engine::Vector3& goal);
    bool TakePrefetchedPath(const engine::NavMeshWorld& world, const engine::Vector3& goal);
    engine::Vector3 GroundBelow(const engine::Vector3& pos) const;
    float AgentRadius() const;
    float AgentHeight() const;
    float HorizontalDistance(const engine::Vector3& point) const;

    // What most agents never need (commands held before start, an enemy ignored as
    // unreachable, a pending ragdoll death), out of line so that an agent without it carries
    // one pointer.
    struct RareState {
        std::vector<std::function<void()>> commandsBeforeStart;
        engine::Handle<engine::Collider> ignoredEnemy;
        engine::Handle<engine::GameObject> deathDollEnemyParam;
        bool deathDollCallParam = false;
    };
    RareState& Rare();
    void ForgetIgnoredEnemy() {
        if (rare) {
            rare->ignoredEnemy.Reset();
        }
    }

    // Grouped by size, largest first, so the agent packs without holes.
    std::unique_ptr<RareState> rare;
    Behaviour lastEnabledBehaviour;
    engine::Handle<engine::Transform> visionT;
    mutable engine::NavMeshWorld* navWorld = nullptr;  // looked up until found, then kept
    // The references FindReferences last found, all three on this object, and the object's
    // componentsVersion() then (0: not all found).
    mutable const engine::Animator* foundAnim = nullptr;
    mutable const engine::CapsuleCollider* foundCapsule = nullptr;
    mutable const engine::NavMeshAgent* foundNavmeshAgent = nullptr;
    mutable uint64_t referencesVersion = 0;
    TarvixAISpace::AgentPathPrefetch* pathPrefetch = nullptr;  // the scene's, if any
    int64_t pathAskedFrame = -1;  // the last frame a walk asked for its path
    uint64_t goalOnMeshVersion = 0;
    std::vector<engine::Handle<engine::Collider>> ragdollColls;
    std::shared_ptr<engine::Avatar> defaultAvatar;
    engine::Vector3 lastCalculatedPath;
    engine::Vector3 startPosition;
    // The last path goal found on the mesh, and the mesh version it was found on (0: none).
    engine::Vector3 goalOnMesh;
    int visionCheckElapsed = 0;       // frames
    int closestPointElapsed = 5;      // unreachable MoveTo calls, shared across goals
    int checkSurroundingElapsed = 0;  // frames
    int hitCount = 0;
    float timeOfLastHit = 0.0f;  // seconds
    int prefetchSlot = -1;
    // The corners still to walk are path.corners[nextCorner, cornersEnd), as the last walk
    // found them: read in place, not copied. Only that walk's own steps read them; later
    // path searches may overwrite `path`, and cornersLeft() still tells that walk's count.
    uint32_t nextCorner = 0;
    uint32_t cornersEnd = 0;
    bool started = false;
    bool finishingHit = false;  // SetEnemy called by the hit state's finish
    bool useNormalStateOnAwakeInspectorState = false;
    bool useAlertStateOnAwakeInspectorState = false;
    bool isturningToCorner = false;
};

template <>
struct engine::EnumNames<TarvixAI::State> {
    static constexpr std::array<std::string_view, 10> names{
        "normal",           "alert",     "attack",     "goingToCover", "sawAlertTag",
        "returningToAlert", "surprised", "distracted", "hit",          "death"};
};
