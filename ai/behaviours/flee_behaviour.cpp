/*
 * Runs one frame of the escape at a time. StateUpdate remembers the current enemy in lastEnemy and
 * hands over to one of two runs, chosen by goToPosition. The run to a fixed place plans a goal at
 * intervals and ends by the path length left. The run away from the enemy walks leg after leg
 * through Move, whose isMoving result decides whether FleeAway continues the old leg or asks
 * NextLeg for another.
 */
#include "ai/behaviours/flee_behaviour.h"

#include "platform/core/field_codecs.h"
#include "platform/core/random.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace TarvixAISpace {

using engine::Vector3;

void FleeBehaviour::Describe(engine::TypeBuilder<FleeBehaviour>& t) {
    t.Field("distanceRun", &FleeBehaviour::distanceRun)
        .Field("moveSpeed", &FleeBehaviour::moveSpeed)
        .Field("turnSpeed", &FleeBehaviour::turnSpeed)
        .Field("moveAnim", &FleeBehaviour::moveAnim)
        .Field("moveAnimT", &FleeBehaviour::moveAnimT)
        .Field("goToPosition", &FleeBehaviour::goToPosition)
        .Field("setPosition", &FleeBehaviour::setPosition)
        .Field("showPosition", &FleeBehaviour::showPosition)
        .Field("reachEvent", &FleeBehaviour::reachEvent)
        .Field("playAudio", &FleeBehaviour::playAudio)
        .Field("alwaysPlayAudio", &FleeBehaviour::alwaysPlayAudio);
}

void FleeBehaviour::OnCreate() {
    // Scene files set the fields before this call: an unset safe position is the own one.
    if (goToPosition && !PointFound(setPosition)) {
        setPosition = transform().position();
    }
}

void FleeBehaviour::StateEntered() {
    // Starting at 5 makes the first FleeToPosition plan at once, so a cornersDist left from an
    // earlier run is not taken for an arrival.
    _framesElapsed = 5;
    tarvix->isFleeing = true;
    PlayAudio();
}

void FleeBehaviour::ResetOnDisable() {
    TarvixAI* agent = tarvix.get();
    // A hit interrupts the run without forgetting what it runs from.
    if (agent && agent->state != TarvixAI::State::hit) {
        lastEnemy.Reset();
        agent->isFleeing = false;
    }
}

void FleeBehaviour::PlayAudio() {
    if (!tarvix || tarvix->IsAudioScriptableEmpty() || !playAudio) {
        return;
    }
    if (!alwaysPlayAudio && engine::Random::Range(0, 2) == 0) {
        return;
    }
    tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(AudioScriptable::AudioType::Fleeing));
}

void FleeBehaviour::StateUpdate() {
    // lastEnemy outlives enemyToAttack, so an agent whose target was dropped keeps running from
    // it; with both empty there is nothing to flee from.
    if (engine::GameObject* enemy = tarvix->enemyToAttack.get()) {
        lastEnemy = enemy;
        Flee();
    } else if (lastEnemy) {
        Flee();
    } else {
        tarvix->SetState(TarvixAI::State::alert);
    }
}

void FleeBehaviour::Flee() {
    if (goToPosition) {
        FleeToPosition();
    } else {
        FleeAway();
    }
}

void FleeBehaviour::FleeToPosition() {
    // The counter climbs from 0 to 5 between plans, so the path is planned on every sixth frame
    // and the others reuse the last cornersDist.
    if (_framesElapsed < 5) {
        ++_framesElapsed;
    } else {
        _framesElapsed = 0;
        RefreshSafeGoal();
    }
    // With an agent radius of 0.5 the run ends once the path is 1 m or shorter. Without a goal
    // cornersDist is infinite, so the agent stays in this state until a later plan succeeds.
    if (cornersDist > 2.0f * tarvix->navmeshAgent->radius) {
        if (hasSafeGoal) {
            Move(safeGoal);
        }
        return;
    }
    if (safeGoalIsSetPosition) {
        reachEvent.Invoke();
    }
    tarvix->SetState(TarvixAI::State::alert);
}

void FleeBehaviour::RefreshSafeGoal() {
    const std::optional<ReachablePoint> goal = NearestReachablePoint(*tarvix, setPosition);
    hasSafeGoal = goal.has_value();
    if (!goal) {
        cornersDist = std::numeric_limits<float>::infinity();
        return;
    }
    safeGoal = goal->point;
    safeGoalIsSetPosition = goal->complete;
    cornersDist = CompletePathLength(*tarvix, transform().position(), safeGoal)
                      .value_or(std::numeric_limits<float>::infinity());
}

void FleeBehaviour::FleeAway() {
    if (isMoving) {
        Move(fleePosition);  // a leg is finished before the next one starts
        return;
    }
    const Vector3 position = transform().position();
    const Vector3 enemy = lastEnemy->transform().position();
    // Both conditions must hold: with distanceRun 10 the squared distance must reach 100, and even
    // then an enemy still held in enemyToAttack keeps the run going.
    if ((enemy - position).sqrMagnitude() >= distanceRun * distanceRun && !tarvix->enemyToAttack) {
        tarvix->SetState(TarvixAI::State::alert);
        return;
    }
    const std::optional<Vector3> leg = NextLeg(enemy);
    if (!leg) {
        return;  // nothing reachable this frame: draw again on the next
    }
    fleePosition = *leg;
    Move(fleePosition);
}

std::optional<Vector3> FleeBehaviour::NextLeg(const Vector3& enemy) {
    const Vector3 position = transform().position();
    // An agent at x = 3 with the enemy at x = 5 gets x = 1, so a mirrored leg is as long as the
    // enemy is far.
    const Vector3 mirrored = position - (enemy - position);
    if (PointFound(mirrored) && tarvix->IsPathReachable(mirrored, false)) {
        return mirrored;
    }
    return DrawSearchPoint([&] {
        const Vector3 drawn = tarvix->RandomSpherePoint(position, distanceRun, true);
        return PointFound(drawn) && tarvix->IsPathReachable(drawn, false) ? drawn : Vector3::zero();
    });
}

void FleeBehaviour::Move(const Vector3& pos) {
    const WalkStep step =
        WalkTo(*tarvix, pos, moveSpeed, turnSpeed, moveAnim, moveAnimT, "front", 0.0f);
    // A leg no path reaches is dropped, so the next frame draws a new one.
    isMoving = step == WalkStep::walking;
}

}  // namespace TarvixAISpace
