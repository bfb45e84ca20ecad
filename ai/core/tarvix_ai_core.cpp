// TarvixAI: fields, lifecycle, the per-frame order and behaviour switching.
#include <string>

#include "ai/core/tarvix_ai.h"

#include "ai/core/agent_path_prefetch.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_world.h"
#include "platform/physics/physics.h"

using engine::Vector3;

// The two InspectorState copies are described next to the switches they mirror because
// ValidateValues compares against them to tell which start switch was turned on last.
void TarvixAI::Describe(engine::TypeBuilder<TarvixAI>& t) {
    t.Field("useRootMotion", &TarvixAI::useRootMotion)
        .Field("centerPosition", &TarvixAI::centerPosition)
        .Field("showCenterPosition", &TarvixAI::showCenterPosition)
        .Field("groundLayers", &TarvixAI::groundLayers)
        .Field("audioScriptable", &TarvixAI::audioScriptable)
        .Field("agentAudio", &TarvixAI::agentAudio)
        .Field("waypoints", &TarvixAI::waypoints)
        .Field("vision", &TarvixAI::vision)
        .Field("checkEnemyContact", &TarvixAI::checkEnemyContact)
        .Field("enemyContactRadius", &TarvixAI::enemyContactRadius)
        .Field("showEnemyContactRadius", &TarvixAI::showEnemyContactRadius)
        .Field("friendly", &TarvixAI::friendly)
        .Field("distanceCull", &TarvixAI::distanceCull)
        .Field("animToPlayOnCull", &TarvixAI::animToPlayOnCull)
        .Field("ignoreUnreachableEnemy", &TarvixAI::ignoreUnreachableEnemy)
        .Field("fallBackPoints", &TarvixAI::fallBackPoints)
        .Field("showPoints", &TarvixAI::showPoints)
        .Field("warnEmptyBehavioursOnStart", &TarvixAI::warnEmptyBehavioursOnStart)
        .Field("warnEmptyAnimations", &TarvixAI::warnEmptyAnimations)
        .Field("warnEmptyAudio", &TarvixAI::warnEmptyAudio)
        .Field("warnAnomaly", &TarvixAI::warnAnomaly)
        .Field("useNormalStateOnAwake", &TarvixAI::useNormalStateOnAwake)
        .Field("normalStateBehaviour", &TarvixAI::normalStateBehaviour)
        .Field("useAlertStateOnAwake", &TarvixAI::useAlertStateOnAwake)
        .Field("alertStateBehaviour", &TarvixAI::alertStateBehaviour)
        .Field("attackStateBehaviour", &TarvixAI::attackStateBehaviour)
        .Field("coverShooterMode", &TarvixAI::coverShooterMode)
        .Field("coverShooterBehaviour", &TarvixAI::coverShooterBehaviour)
        .Field("goingToCoverBehaviour", &TarvixAI::goingToCoverBehaviour)
        .Field("useSurprisedState", &TarvixAI::useSurprisedState)
        .Field("surprisedStateBehaviour", &TarvixAI::surprisedStateBehaviour)
        .Field("canDistract", &TarvixAI::canDistract)
        .Field("distractedStateBehaviour", &TarvixAI::distractedStateBehaviour)
        .Field("priorityLevel", &TarvixAI::priorityLevel)
        .Field("turnAlertOnDistract", &TarvixAI::turnAlertOnDistract)
        .Field("playDistractedAudios", &TarvixAI::playDistractedAudios)
        .Field("useHitCooldown", &TarvixAI::useHitCooldown)
        .Field("maxHitCount", &TarvixAI::maxHitCount)
        .Field("hitCooldown", &TarvixAI::hitCooldown)
        .Field("hitStateBehaviour", &TarvixAI::hitStateBehaviour)
        .Field("deathAnim", &TarvixAI::deathAnim)
        .Field("deathAnimT", &TarvixAI::deathAnimT)
        .Field("playDeathAudio", &TarvixAI::playDeathAudio)
        .Field("deathCallRadius", &TarvixAI::deathCallRadius)
        .Field("agentLayersToDeathCall", &TarvixAI::agentLayersToDeathCall)
        .Field("showDeathCallRadius", &TarvixAI::showDeathCallRadius)
        .Field("deathEvent", &TarvixAI::deathEvent)
        .Field("useRagdoll", &TarvixAI::useRagdoll)
        .Field("useNaturalVelocity", &TarvixAI::useNaturalVelocity)
        .Field("hipBone", &TarvixAI::hipBone)
        .Field("deathRagdollForce", &TarvixAI::deathRagdollForce)
        .Field("destroyOnDeath", &TarvixAI::destroyOnDeath)
        .Field("timeBeforeDestroy", &TarvixAI::timeBeforeDestroy)
        .Field("companionMode", &TarvixAI::companionMode)
        .Field("companionTo", &TarvixAI::companionTo)
        .Field("companionBehaviour", &TarvixAI::companionBehaviour)
        .Field("useNormalStateOnAwakeInspectorState",
               &TarvixAI::useNormalStateOnAwakeInspectorState)
        .Field("useAlertStateOnAwakeInspectorState", &TarvixAI::useAlertStateOnAwakeInspectorState);
    // Invoke and CancelInvoke refer to DestroyMe and DeathDollCall by these same strings, so a
    // name changed here has to be changed in those calls too.
    t.Operation("ChangeState", &TarvixAI::ChangeState)
        .Operation("DestroyMe", &TarvixAI::DestroyMe)
        .Operation("DeathDollCall", &TarvixAI::DeathDollCall)
        .Operation("IgnoreMoveToLocation", &TarvixAI::IgnoreMoveToLocation)
        .Operation("RemoveMoveToLocation", &TarvixAI::RemoveMoveToLocation)
        .Operation("StayIdle", &TarvixAI::StayIdle)
        .Operation("IgnoreStayIdle", &TarvixAI::IgnoreStayIdle)
        .Operation("Attack", &TarvixAI::Attack)
        .Operation("StopAttack", &TarvixAI::StopAttack)
        .Operation("CleanKnockOutRegister", &TarvixAI::CleanKnockOutRegister)
        .Operation("ResetCenterPosition", &TarvixAI::ResetCenterPosition)
        .Operation("StopAudio", &TarvixAI::StopAudio);
}

// ---- Lifecycle.

void TarvixAI::OnCreate() {
    // The editor's rules hold for agents saved in scenes and templates, which have their
    // fields before this call; an agent added in code keeps the values its code sets.
    if (scene().creatingLoadedObjects()) {
        ValidateValues();
    }
}

bool TarvixAI::ReferencesStillFound() const {
    // A component of this object can go only with a change of its componentsVersion(), and
    // a handle pointing where it did was not set anew.
    return referencesVersion != 0 && referencesVersion == gameObject().componentsVersion() &&
           anim.PointsAt(foundAnim) && capsuleCollider.PointsAt(foundCapsule) &&
           navmeshAgent.PointsAt(foundNavmeshAgent);
}

void TarvixAI::FindReferences() const {
    if (ReferencesStillFound()) {
        return;
    }
    // Only empty handles are filled, so a reference that is already set is kept. The animation
    // manager is built anew together with the animator it drives.
    if (!anim) {
        anim = GetComponent<engine::Animator>();
        animManager = TarvixAISpace::AnimationManager(anim, const_cast<TarvixAI*>(this));
    }
    if (!capsuleCollider) {
        capsuleCollider = GetComponent<engine::CapsuleCollider>();
    }
    if (!navmeshAgent) {
        navmeshAgent = GetComponent<engine::NavMeshAgent>();
    }
    foundAnim = anim.get();
    foundCapsule = capsuleCollider.get();
    foundNavmeshAgent = navmeshAgent.get();
    // The version is remembered only if all three components sit on this very object, since its
    // componentsVersion() says nothing about components elsewhere. Otherwise 0 forces a new search
    // on the next call.
    const bool allHere = foundAnim && foundCapsule && foundNavmeshAgent &&
                         &foundAnim->gameObject() == &gameObject() &&
                         &foundCapsule->gameObject() == &gameObject() &&
                         &foundNavmeshAgent->gameObject() == &gameObject();
    referencesVersion = allHere ? gameObject().componentsVersion() : 0;
}

// Returns true when the command was queued, and the caller must then return at once; false means
// the agent has started and the caller should do the work itself.
bool TarvixAI::DeferUntilStarted(std::function<void()> command) {
    if (started) {
        return false;
    }
    Rare().commandsBeforeStart.push_back(std::move(command));
    return true;
}

void TarvixAI::RunCommandsReceivedBeforeStart() {
    if (!rare) {
        return;
    }
    std::vector<std::function<void()>> commands;
    // The queue is swapped into a local list, so the loop owns what it walks and a command cannot
    // disturb it by changing the stored one.
    commands.swap(rare->commandsBeforeStart);
    for (const std::function<void()>& command : commands) {
        command();
    }
}

void TarvixAI::OnStart() {
    // Comes first because ComponentsOnAwake configures the navigation agent and the capsule
    // through the handles filled here.
    FindReferences();
    path.ClearCorners();
    nextCorner = 0;
    cornersEnd = 0;
    SetAgentAudio();
    startPosition = transform().position();
    waypointIndex = -1;
    ComponentsOnAwake();
    vision.CheckHostileAndAlertItemEqual(false);
    // A random starting point within the pulse keeps agents that start in the same frame from
    // counting their vision intervals in step.
    visionCheckElapsed = engine::Random::Range(0, vision.pulseRate);
    SetState(useNormalStateOnAwake ? State::normal : State::alert);
    // Must be set before the queue runs: each stored command calls its own method again, which
    // would otherwise just queue itself once more.
    started = true;
    RunCommandsReceivedBeforeStart();
}

void TarvixAI::ComponentsOnAwake() {
    if (engine::NavMeshWorld* world = NavWorld()) {
        // This is set on the navigation world, not on the agent, so it is shared by whatever else
        // uses that world.
        world->SetAvoidancePredictionTime(0.5f);
    }
    if (engine::NavMeshAgent* agent = navmeshAgent.get()) {
        agent->SetEnabled(true);
        agent->stoppingDistance = 0.0f;
        agent->obstacleAvoidanceType = engine::ObstacleAvoidanceType::LowQuality;
    }
    if (coverShooterMode && capsuleCollider) {
        capsuleCollider->SetTrigger(true);
    }
    // Puts the bones into their resting state as kinematic triggers and records their pose before
    // any ragdoll is needed.
    CollectRagdollColliders();
    knockOutRegister = 0;
    // An empty mask would match no layer at all, so it is taken to mean every layer.
    if (groundLayers.empty()) {
        groundLayers = engine::LayerMask::All();
    }
    if (distanceCull) {
        AddDistanceCulling();
    }
    // OnUpdate copies this value back whenever the agent is not going to cover, so a
    // centerPosition changed during that state is only temporary.
    defaultCenterPos = centerPosition;
}

void TarvixAI::OnEnable() {
    if (auto* prefetch = scene().GetSystem<TarvixAISpace::AgentPathPrefetch>()) {
        pathPrefetch = prefetch;
        prefetchSlot = prefetch->Register(*this);
    }
    // If the handle is still empty at this point, ComponentsOnAwake enables the component later,
    // once OnStart has found it.
    if (engine::NavMeshAgent* agent = navmeshAgent.get()) {
        agent->SetEnabled(true);
    }
    SetAgentAudio();
}

void TarvixAI::OnDisable() {
    // This also forgets the last enabled behaviour, so the first CheckState after the agent is
    // enabled again can switch the right one back on.
    DisableAllBehaviours();
}

void TarvixAI::OnUpdate() {
    if (pathPrefetch) {
        pathPrefetch->PrefetchOnce(scene());
    }
    if (engine::Transform* looking = &visionTransform(); visionT.get() != looking) {
        visionT = looking;
    }
    // Without root motion the animator need not call back each frame.
    SetTakesRootMotion(useRootMotion);
    if (useRootMotion && navmeshAgent) {
        const Vector3 gap = navmeshAgent->nextPosition() - transform().position();
        // With root motion the animation moves the transform while the navigation agent keeps its
        // own position. Once they are more than a radius apart, the agent's position is drawn in
        // by a tenth of the gap per frame. With radius 0.5 and a gap of 1.0, the gap becomes 0.9,
        // then 0.81, if nothing else moves them.
        if (gap.magnitude() > AgentRadius()) {
            navmeshAgent->SetNextPosition(transform().position() + gap * 0.9f);
        }
    }
    // Repeated each frame so that a change of companionMode, coverShooterMode or a behaviour slot
    // takes effect without a call to SetState. EnableBehaviour returns early when nothing changed.
    CheckState();
    VisionCheck();
    SurroundingsCheck();
    // A state above alert overrides a commanded move, with the same three flag changes as
    // IgnoreMoveToLocation.
    if (state > State::alert && movedToLocation) {
        movedToLocation = false;
        ignoreMoveToLocation = true;
        stayAlertUntilPos = false;
    }
    if (state != State::hit) {
        knockOutRegister = 0;
    }
    ManageHitsCooldown();
    if (state != State::goingToCover) {
        centerPosition = defaultCenterPos;
    }
}

engine::Transform& TarvixAI::visionTransform() const {
    if (engine::Transform* head = vision.head.get()) {
        return *head;
    }
    return transform();
}

Vector3 TarvixAI::Eye() const {
    // The offset is added in world axes and does not turn with the agent, so a sideways
    // centerPosition stays on the same world side whichever way the agent faces.
    return transform().position() + centerPosition;
}

// ---- Switching.

std::array<TarvixAI::Behaviour*, 9> TarvixAI::Slots() {
    // Switching and disabling both walk this list, so a behaviour slot missing from it would stay
    // on after a switch. The alert tag behaviours are not here; they belong to vision and are
    // turned off through it.
    return {&normalStateBehaviour,    &alertStateBehaviour,   &attackStateBehaviour,
            &coverShooterBehaviour,   &goingToCoverBehaviour, &distractedStateBehaviour,
            &surprisedStateBehaviour, &hitStateBehaviour,     &companionBehaviour};
}

void TarvixAI::SetState(State stateToTurnTo) {
    const auto value = static_cast<int32_t>(stateToTurnTo);
    // The check assumes that normal is the lowest State value and death the highest, so a new
    // state has to be placed between them.
    if (value < static_cast<int32_t>(State::normal) || value > static_cast<int32_t>(State::death)) {
        engine::Log::Info("Trying to set state to a value that is not defined.");
        return;
    }
    // Stored first because both calls below read the member to choose the behaviour and to decide
    // about culling.
    state = stateToTurnTo;
    CheckState();
    CheckDistanceCullingWithState();
}

void TarvixAI::CheckState() {
    switch (state) {
        case State::normal:
        case State::alert: {
            const Behaviour& patrol =
                state == State::normal ? normalStateBehaviour : alertStateBehaviour;
            // Companion mode replaces both patrol behaviours, so normal and alert run the same
            // component while it is on.
            EnableBehaviour(companionMode ? companionBehaviour : patrol);
            break;
        }
        case State::attack:
        case State::returningToAlert:
            // An agent returning to alert still runs its combat behaviour; the patrol behaviour
            // takes over only when the state becomes alert.
            EnableBehaviour(coverShooterMode ? coverShooterBehaviour : attackStateBehaviour);
            break;
        case State::goingToCover:
            EnableBehaviour(goingToCoverBehaviour);
            break;
        case State::sawAlertTag: {
            const int index = vision.GetAlertTagIndex(sawAlertTagName);
            // A negative index means the tag is not in the list. Nothing is switched then, and the
            // behaviour enabled before stays on.
            if (index >= 0) {
                EnableBehaviour(vision.alertTags[index].behaviourScript);
            }
            break;
        }
        case State::surprised:
            EnableBehaviour(surprisedStateBehaviour);
            break;
        case State::distracted:
            EnableBehaviour(distractedStateBehaviour);
            break;
        case State::hit:
            EnableBehaviour(hitStateBehaviour);
            break;
        // No behaviour belongs to death; DeathReset turns all of them off.
        case State::death:
            break;
    }
}

void TarvixAI::EnableBehaviour(const Behaviour& behaviour) {
    // An empty slot is ignored rather than treated as a request to stop, so the previous behaviour
    // keeps running if the new state has none assigned.
    if (behaviour == lastEnabledBehaviour || !behaviour) {
        return;
    }
    if (engine::Component* last = lastEnabledBehaviour.get()) {
        last->SetEnabled(false);
    }
    vision.DisableAllAlertBehaviours();
    for (Behaviour* slot : Slots()) {
        if (engine::Component* component = slot->get()) {
            component->SetEnabled(*slot == behaviour);
        }
    }
    // An alert tag behaviour is not among the slots, so the loop cannot enable it, and the call to
    // vision above has just turned it off.
    if (state == State::sawAlertTag) {
        behaviour->SetEnabled(true);
    }
    lastEnabledBehaviour = behaviour;
}

void TarvixAI::DisableAllBehaviours() {
    for (Behaviour* slot : Slots()) {
        if (engine::Component* component = slot->get()) {
            component->SetEnabled(false);
        }
    }
    // Without this, a later EnableBehaviour for the same component would take it as already on and
    // leave it disabled.
    lastEnabledBehaviour.Reset();
}

void TarvixAI::ChangeState(std::string stateStr) {
    if (DeferUntilStarted([this, stateStr] { ChangeState(stateStr); })) {
        return;
    }
    // Death can leave this component disabled, so it is enabled first. This comes before the early
    // return, so an agent asked for the state it already has is still switched back on.
    SetEnabled(true);
    if (engine::NavMeshAgent* agent = navmeshAgent.get()) {
        agent->SetEnabled(true);
    }
    if ((stateStr == "normal" && state == State::normal) ||
        (stateStr == "alert" && state == State::alert)) {
        return;
    }
    // A destruction or delayed ragdoll scheduled by an earlier death would otherwise still strike
    // the revived agent.
    CancelInvoke("DestroyMe");
    CancelInvoke("DeathDollCall");
    bool resetBones = false;
    if (state == State::death) {
        // A ragdoll can carry the hip away from the root object, so the hip is brought back to it
        // before the bones get their recorded pose.
        if (engine::Transform* hip = hipBone.get()) {
            hip->SetPosition(transform().position());
        }
        resetBones = true;
    }
    // For a living agent the bones only go back to being kinematic triggers; their pose is reset
    // only when leaving death.
    DisableRagdoll(resetBones);
    if (waypointIndex >= 0) {
        --waypointIndex;
    }
    if (stateStr == "normal") {
        SetState(State::normal);
    } else if (stateStr == "alert") {
        SetState(State::alert);
    }
}

bool TarvixAI::IsCompanion(const engine::GameObject* enemy) const {
    const engine::Transform* companion = companionTo.get();
    // Anything inside the companion's hierarchy counts, so a child object of it is recognised too.
    // A null enemy or an unset companion gives false.
    return enemy && companionMode && companion && enemy->transform().IsChildOf(*companion);
}

// ---- Load-time validation.

void TarvixAI::ValidateValues() {
    if (useNormalStateOnAwake && useAlertStateOnAwake) {
        // The switch that was off at the previous validation is the one just turned on.
        const bool keepNormal = !useNormalStateOnAwakeInspectorState;
        // If normal was on at the last validation and alert has now been turned on as well,
        // keepNormal is false and alert wins. If neither was on before, normal wins. With both
        // switches off, the branch below falls back to normal.
        useNormalStateOnAwake = keepNormal;
        useAlertStateOnAwake = !keepNormal;
    } else if (!useNormalStateOnAwake && !useAlertStateOnAwake) {
        useNormalStateOnAwake = true;
    }
    // Saved for the next validation, which needs to know what was on before the change.
    useNormalStateOnAwakeInspectorState = useNormalStateOnAwake;
    useAlertStateOnAwakeInspectorState = useAlertStateOnAwake;

    waypoints.WaypointsValidation(transform().position());
    // The behaviours are left off here; SetState in OnStart enables the one that fits the starting
    // state.
    DisableAllBehaviours();
    vision.DisableAllAlertBehaviours();
    vision.CheckHostileAndAlertItemEqual(true);
    visionT = &visionTransform();
    SetAgentAudio();
    // Zero stands for a point not placed yet. Such points at the front of the list take the
    // agent's position, and the first placed one ends the pass.
    for (Vector3& point : fallBackPoints) {
        if (point != Vector3::zero()) {
            break;
        }
        point = transform().position();
    }
}
