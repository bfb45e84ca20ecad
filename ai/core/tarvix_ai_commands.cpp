// TarvixAI: the public commands scripts and services steer an agent with.
#include "ai/core/ai_helpers.h"
#include "ai/core/tarvix_ai.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"

using engine::GameObject;
using engine::Vector3;

// ---- Movement requests.

void TarvixAI::MoveToLocation(Vector3 location, bool randomize) {
    // Until OnStart has finished its setup, the call is stored as a lambda with its arguments
    // copied, and this pass ends. The replay calls the same method again, which then gets past
    // this check. The other commands here use the same pattern.
    if (DeferUntilStarted([=, this] { MoveToLocation(location, randomize); })) {
        return;
    }
    if (state != State::normal && state != State::alert) {
        return;
    }
    stayAlertUntilPos = true;
    if (randomize) {
        const Vector3 drawn = RandomSpherePoint(location, -1.0f, true);
        // A failed draw means no mesh near the random point: go to the validated location.
        endDestination = drawn == Vector3::zero() ? ValidateYPoint(location) : drawn;
    } else {
        endDestination = ValidateYPoint(location);
        // Only the first request steps the patrol back. With waypointIndex 2, one call makes it 1,
        // and a second call during the same move leaves it at 1 because movedToLocation is already
        // true. Index 0 becomes -1, the value OnStart sets.
        if (waypointIndex >= 0 && !movedToLocation) {
            --waypointIndex;
        }
    }
    movedToLocation = true;
}

void TarvixAI::IgnoreMoveToLocation() {
    if (DeferUntilStarted([this] { IgnoreMoveToLocation(); })) {
        return;
    }
    // The ignore flag is raised only when a move was really pending, so a stray call changes
    // nothing.
    if (movedToLocation) {
        movedToLocation = false;
        ignoreMoveToLocation = true;
        stayAlertUntilPos = false;
    }
}

void TarvixAI::RemoveMoveToLocation() {
    // Relies on the order of the State values: normal and alert rank lowest, so a move survives in
    // those two and is cancelled in any higher state.
    if (state > State::alert) {
        IgnoreMoveToLocation();
    }
}

// ---- Idling.

void TarvixAI::StayIdle() {
    if (DeferUntilStarted([this] { StayIdle(); })) {
        return;
    }
    if (state == State::normal || state == State::alert || state == State::distracted) {
        stayIdle = true;
        return;
    }
    engine::Log::Info(
        "StayIdle() only works when the AI is in normal, alert and distracted states.");
}

void TarvixAI::IgnoreStayIdle() {
    if (DeferUntilStarted([this] { IgnoreStayIdle(); })) {
        return;
    }
    stayIdle = false;
}

bool TarvixAI::IsIdle() const {
    // isIdle counts only in the states StayIdle accepts, so a flag left set when the agent goes
    // into attack does not report it as idle.
    return (state == State::normal || state == State::alert || state == State::distracted) &&
           isIdle;
}

// ---- Attack control and targets.

void TarvixAI::Attack() {
    if (DeferUntilStarted([this] { Attack(); })) {
        return;
    }
    if (state == State::death || !enabled() || !enemyToAttack) {
        return;
    }
    isAttacking = true;
    // During a hit reaction only isAttacking is raised; switching the state here would cut the
    // reaction short.
    if (state != State::hit) {
        SetState(State::attack);
    }
}

void TarvixAI::StopAttack() {
    if (DeferUntilStarted([this] { StopAttack(); })) {
        return;
    }
    isAttacking = false;
}

void TarvixAI::SetTarget(GameObject* enemy, bool randomizePoint, bool applyAttackVisionForFrame) {
    // The enemy is kept as a handle, not a raw pointer, because it may be destroyed before the
    // agent starts. The replay then passes null and ends at the missing-enemy message.
    if (DeferUntilStarted([=, this, target = engine::Handle<GameObject>(enemy)] {
            SetTarget(target.get(), randomizePoint, applyAttackVisionForFrame);
        })) {
        return;
    }
    if (!enabled() || state == State::death) {
        return;
    }
    if (!enemy) {
        engine::Log::Info("There is no passed enemy.");
        return;
    }
    if (IsCompanion(enemy)) {
        engine::Log::Info(
            "You can't SetTarget() on the companion. Companion Mode needs to be turned off first.");
        return;
    }
    // A target already chosen blocks the call unless it belongs to the passed enemy's own
    // hierarchy, so naming the same enemy again is accepted.
    if (const GameObject* known = enemyToAttack.get();
        known && !known->transform().IsChildOf(enemy->transform())) {
        engine::Log::Info("Can't call SetTarget() when there's already a target chosen by the AI.");
        return;
    }
    if (applyAttackVisionForFrame) {
        enemyToAttack = enemy;
    }
    checkEnemyPosition = enemy->transform().position();
    SetEnemy(*enemy, true, randomizePoint);
}

// ---- Hits.

void TarvixAI::Hit(GameObject* enemy, bool callOthers) {
    if (DeferUntilStarted([=, this, source = engine::Handle<GameObject>(enemy)] {
            Hit(source.get(), callOthers);
        })) {
        return;
    }
    if (state == State::death || !enabled()) {
        return;
    }
    // With maxHitCount 3, three hits are accepted and a fourth is dropped until ManageHitsCooldown
    // has counted hitCooldown seconds and cleared hitCount. Each accepted hit restarts that timer;
    // a dropped one returns before touching it.
    if (useHitCooldown) {
        if (hitCount >= maxHitCount) {
            return;
        }
        ++hitCount;
        timeOfLastHit = 0.0f;
    }
    TurnToHitState("hit", enemy, callOthers);
}

void TarvixAI::KnockOut(GameObject* enemy, bool callOthers) {
    if (DeferUntilStarted([=, this, source = engine::Handle<GameObject>(enemy)] {
            KnockOut(source.get(), callOthers);
        })) {
        return;
    }
    if (state == State::death || !enabled()) {
        return;
    }
    // Knock-outs skip the hit cooldown but need the ragdoll parts, which are gathered here if none
    // are listed yet.
    if (ragdollColls.empty()) {
        CollectRagdollColliders();
    }
    TurnToHitState("knockout", enemy, callOthers);
}

void TarvixAI::TurnToHitState(const std::string& typeOfHit, GameObject* enemy, bool callOthers) {
    // A companion is not recorded as hitEnemy; the rest of the method goes on with a null enemy.
    if (IsCompanion(enemy)) {
        engine::Log::Info(
            "Hit() called on companion. It has been negated. This is just a warning.");
        enemy = nullptr;
    }
    hitEnemy = enemy;
    if (typeOfHit == "hit") {
        hitRegistered = true;
    } else if (typeOfHit == "knockout") {
        ++knockOutRegister;
    }
    // Has to be tested before SetState, which overwrites the state that tells whether the agent
    // was in cover.
    if (state == State::goingToCover && tookCover) {
        hitWhileInCover = true;
    }
    callOthersOnHit = callOthers;
    SetState(State::hit);
}

void TarvixAI::CleanKnockOutRegister() {
    if (state != State::hit) {
        knockOutRegister = 0;
    }
}

void TarvixAI::ManageHitsCooldown() {
    if (!useHitCooldown) {
        return;
    }
    timeOfLastHit += engine::Time::deltaTime();
    if (timeOfLastHit >= hitCooldown) {
        hitCount = 0;
        timeOfLastHit = 0.0f;
    }
}

// ---- Distraction.

void TarvixAI::Distract(Vector3 location, bool playAudio) {
    if (DeferUntilStarted([=, this] { Distract(location, playAudio); })) {
        return;
    }
    if (!canDistract || state == State::attack || state == State::hit || state == State::death ||
        !enabled() || companionMode) {
        return;
    }
    // The point is searched for within twice the agent's height. Zero means that no point was
    // found, and a point equal to the current destination is ignored, so repeating the same
    // distraction has no effect.
    const Vector3 point = GetSamplePosition(ValidateYPoint(location), 2.0f * AgentHeight());
    if (point == Vector3::zero() || point == endDestination) {
        return;
    }
    endDestination = point;
    // Runs before previousState is recorded, so the branches below see alert and store alert
    // there.
    if (turnAlertOnDistract) {
        SetState(State::alert);
    }
    if (state == State::returningToAlert) {
        previousState = State::alert;
        if (waypointIndex >= 0) {
            --waypointIndex;
        }
    } else if (state == State::distracted) {
        // EnableBehaviour skips a behaviour that is already on, so a second distraction has to
        // switch it off and on to make it start over with the new point.
        if (engine::Component* distracted = distractedStateBehaviour.get()) {
            distracted->SetEnabled(false);
            distracted->SetEnabled(true);
        }
    } else {
        previousState = state;
        if (waypointIndex >= 0) {
            --waypointIndex;
        }
    }
    // Comes before the final SetState because the condition tests that the agent is not distracted
    // yet; after the switch it would always be false.
    TarvixAISpace::PlayWantedAudio(*this,
                                   playAudio && playDistractedAudios && state != State::distracted,
                                   AudioType::Distracted);
    SetState(State::distracted);
}
