/*
 * Runs an attack turn and tests whether the line of fire is open. Attack aims, fires shootEvent
 * and raises singleShotPass; AttackingTimers lowers that flag after singleShotDuration, which lets
 * Attack fire again, and ends the turn when _totalShootTime is used up. The two therefore have to
 * run side by side during a turn. CanSeeTarget tests from where the agent stands and
 * CheckIfTargetSeenFromPoint from a possible position; both discard the agent's own colliders and
 * judge the nearest hit left. The sound methods use flags to avoid repeats.
 */
#include <algorithm>
#include <array>

#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/behaviours/going_to_cover_behaviour.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace TarvixAISpace {

using engine::Vector3;
using AudioType = AudioScriptable::AudioType;

namespace {
// Query buffers shared by every cover shooter: one thread, and no call keeps them past its
// return.
std::array<engine::RaycastHit, 10> lineOfFireHits{};
// The point test asks for every hit; more than this many colliders on one short ray do not
// occur in a playable scene.
std::array<engine::RaycastHit, 64> pointTestHits{};
std::array<engine::Collider*, 5> enemyCoverColliders{};

// Returns null when a hit has neither transform nor collider. Both sight tests filter such hits
// out first, so they can dereference the result for the hits they keep.
const engine::Transform* HitTransform(const engine::RaycastHit& hit) {
    if (hit.transform) {
        return hit.transform;
    }
    return hit.collider ? &hit.collider->transform() : nullptr;
}

// Moves the hits that pass `keep` to the front and returns their count.
template <class Keep>
int KeepShooterHits(engine::RaycastHit* hits, int count, Keep&& keep) {
    // Works in place and keeps the order: of A, B, C with B rejected, A and C remain and the count
    // is 2. Entries past the count are leftovers and must not be read.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (keep(hits[i])) {
            hits[kept++] = hits[i];
        }
    }
    return kept;
}
}  // namespace

// ---- Shooting.

void CoverShooterBehaviour::Attack(bool movingBackwards) {
    // AttackingTimers holds its clocks while isMoving is set, so it is cleared before the turn can
    // run.
    isMoving = false;
    // Waits for the blend into the shooting pose: with shootingAnimT 0.25 the first shot comes
    // after 0.4 seconds. The timer is zeroed at the end of the turn, not between shots, so later
    // shots don't wait again.
    if (!isStrafing) {
        _shootAnimTCompleteTimer += engine::Time::deltaTime();
        if (_shootAnimTCompleteTimer < shootingAnimT + 0.15f) {
            ShootAnim();  // aiming
            return;
        }
    }
    // Runs before the singleShotPass test so that the strafe also advances between shots; it may
    // change isStrafing, which the lines below read.
    if (!movingBackwards && strafe) {
        Strafe();
    }
    // The last shot is still running: hold the pose and fire nothing until AttackingTimers lowers
    // the flag.
    if (singleShotPass) {
        if (!movingBackwards && !isStrafing) {
            ShootAnim();
        }
        return;
    }
    // isAttacking stays up until the turn ends, so the length is drawn at the first shot and not
    // changed by later ones.
    if (!isAttacking) {
        _totalShootTime = engine::Random::Range(totalShootTime.x, totalShootTime.y);
    }
    // Makes ShootAnim start the animation again for this shot. A strafing agent skips that call
    // and keeps its strafe animation.
    shootAnimTriggered = false;
    shootEvent.Invoke();
    PlayDuringShootingAudio();
    if (!isStrafing) {
        ShootAnim();
    }
    isAttacking = true;
    singleShotPass = true;
}

// Turns to the enemy on each call but starts the animation once per shot. It needs an enemy.
void CoverShooterBehaviour::ShootAnim() {
    tarvix->RotateTo(tarvix->enemyToAttack->transform().position(), 7.0f);
    if (!shootAnimTriggered) {
        tarvix->animManager.Play(shootingAnim, shootingAnimT, true);
        shootAnimTriggered = true;
    }
}

void CoverShooterBehaviour::AttackingTimers() {
    TarvixAI& agent = *tarvix;
    if (agent.isAttacking && agent.enemyToAttack) {
        if (!isAttacking || isMoving) {
            return;  // not shooting yet, or walking for a clear line: the clocks hold
        }
        agent.RotateTo(agent.enemyColPoint, 7.0f);
        // With a total of 3 and a shot duration of 1, singleShotPass drops at 1 and 2 seconds, and
        // at 3 the turn ends, which gives about three shots.
        _totalShootTimer += engine::Time::deltaTime();
        if (_totalShootTimer < _totalShootTime) {
            if (singleShotPass) {
                _singleShotTimer += engine::Time::deltaTime();
                if (_singleShotTimer >= singleShotDuration) {
                    _singleShotTimer = 0.0f;
                    singleShotPass = false;
                }
            }
            return;
        }
        // The turn is over. With agent.isAttacking lowered, the next call takes the other branch,
        // which also zeroes _singleShotTimer.
        _totalShootTimer = 0.0f;
        agent.isAttacking = false;
        _shootAnimTCompleteTimer = 0.0f;
        duringShootingAudioPlayed = false;
        braveWait = false;
    } else {
        _singleShotTimer = 0.0f;
        _shootAnimTCompleteTimer = 0.0f;
        _totalShootTimer = 0.0f;
    }
    // Reached when a turn ends and when there is none, so neither a strafe nor a shot carries over
    // into the next turn.
    isStrafeWait = false;
    isStrafing = false;
    isAttacking = false;
    singleShotPass = false;
}

// ---- Line of fire.

engine::LayerMask CoverShooterBehaviour::LineOfFireMask() const {
    // Shared by both sight tests, so they agree on what blocks a shot, apart from the layers
    // CanSeeTarget adds while attacking.
    engine::LayerMask mask = tarvix->vision.layersToDetect | tarvix->vision.hostileAndAlertLayers;
    if (const GoingToCoverBehaviour* cover = gtcBehaviour.get()) {
        mask = mask | cover->coverLayers;
    }
    return mask;
}

// Besides the answer, this updates hitPoint, hitFriendlyFireLayer and enemyCover. The returns for
// no enemy, no hit or the agent's own cover leave all three as they were.
bool CoverShooterBehaviour::CanSeeTarget(bool onAttacking) {
    TarvixAI& agent = *tarvix;
    engine::GameObject* enemy = agent.enemyToAttack.get();
    if (!enemy) {
        return false;
    }
    engine::LayerMask mask = LineOfFireMask();
    if (onAttacking) {
        mask = mask | layersCheckOnAttacking;
    }
    const engine::Transform& self = transform();
    const Vector3 origin = self.position() + agent.centerPosition;
    const Vector3 direction = (agent.enemyColPoint - origin).normalized();
    const int found = engine::Physics::SphereCastNonAlloc(
        origin, 0.05f, direction, lineOfFireHits.data(), static_cast<int>(lineOfFireHits.size()),
        agent.distanceToEnemy + 5.0f, mask);
    // Drops the agent's own colliders and hits without a usable distance or point, since hitPoint
    // is taken from the first hit kept.
    const int kept =
        KeepShooterHits(lineOfFireHits.data(), found, [&](const engine::RaycastHit& hit) {
            const engine::Transform* t = HitTransform(hit);
            return t && !EitherUnder(*t, self) && hit.distance != 0.0f && PointFound(hit.point);
        });
    if (kept == 0) {
        return false;
    }
    // The cast promises no order, and the decision rests on the nearest hit.
    engine::Physics::SortByDistance(lineOfFireHits.data(), kept);
    const engine::RaycastHit& first = lineOfFireHits[0];
    const engine::Transform& h = *HitTransform(first);
    if (const GoingToCoverBehaviour* cover = gtcBehaviour.get()) {
        if (const engine::Transform* own = cover->lastCover.get(); own && EitherUnder(h, *own)) {
            return false;  // the agent's own cover is in the way
        }
    }
    // Something on the attack-check layers stands in front. The enemy is exempt, even if it is on
    // one of those layers.
    if (onAttacking && !EitherUnder(h, enemy->transform()) &&
        layersCheckOnAttacking.Contains(h.gameObject().layer())) {
        hitFriendlyFireLayer = true;
        return false;
    }
    hitFriendlyFireLayer = false;
    hitPoint = first.point;
    // enemyCover is stored because StrafeMovement also tests sight to it.
    if (shouldAttackCover) {
        enemyCover = GetTargetCover();
        if (const engine::Transform* cover = enemyCover.get(); cover && EitherUnder(h, *cover)) {
            return true;  // the turn shoots at the enemy's cover
        }
    }
    return agent.CheckObjectCompletelyVisible(enemy, mask, 3);
}

// Stricter than CanSeeTarget: the nearest hit must belong to the enemy, so the enemy's cover
// counts as a block. It changes no members, which allows testing many points.
bool CoverShooterBehaviour::CheckIfTargetSeenFromPoint(const Vector3& point, bool useNewCenterPos,
                                                       float centerPosH) {
    TarvixAI& agent = *tarvix;
    const engine::GameObject* enemy = agent.enemyToAttack.get();
    if (!enemy) {
        return false;
    }
    // Height comes from the caller or the default centre, not the current one. A point at height 2
    // with centerPosH 1.5 puts the origin at 3.5.
    const float height = useNewCenterPos ? centerPosH : agent.defaultCenterPos.y;
    const Vector3 origin(point.x + agent.centerPosition.x, point.y + height,
                         point.z + agent.centerPosition.z);
    const int found = engine::Physics::SphereCastNonAlloc(
        origin, 0.05f, agent.enemyColPoint - origin, pointTestHits.data(),
        static_cast<int>(pointTestHits.size()), (point - agent.enemyColPoint).magnitude() + 5.0f,
        LineOfFireMask());
    const engine::Transform& self = transform();
    const int kept =
        KeepShooterHits(pointTestHits.data(), found, [&](const engine::RaycastHit& hit) {
            const engine::Transform* t = HitTransform(hit);
            // The agent itself may stand between the tested point and the enemy, so its body must
            // not count.
            return t && !EitherUnder(*t, self);
        });
    if (kept == 0) {
        return false;
    }
    engine::Physics::SortByDistance(pointTestHits.data(), kept);
    return EitherUnder(*HitTransform(pointTestHits[0]), enemy->transform());
}

// Reuses the cached collider while the enemy is still previousEnemy; otherwise it looks the
// component up and leaves storing it to the caller.
engine::Collider* CoverShooterBehaviour::GetTargetCollider(engine::Transform* currentEnemy) {
    if (!currentEnemy) {
        return nullptr;
    }
    if (engine::Collider* cached = enemyColl.get(); cached && currentEnemy == previousEnemy.get()) {
        return cached;
    }
    return currentEnemy->gameObject().GetComponent<engine::Collider>();
}

// Finds a cover near the enemy, preferring the one most directly ahead of this agent, not the one
// nearest to the enemy.
engine::Transform* CoverShooterBehaviour::GetTargetCover() {
    TarvixAI& agent = *tarvix;
    engine::GameObject* enemy = agent.enemyToAttack.get();
    const GoingToCoverBehaviour* cover = gtcBehaviour.get();
    enemyColl = GetTargetCollider(enemy ? &enemy->transform() : nullptr);
    const engine::Collider* own = enemyColl.get();
    if (!own || !cover) {
        return nullptr;
    }
    const Vector3 extents = own->bounds().extents;
    // The radius grows with the enemy's width: extents of 0.5 in x and z give 1 + 1 + 0.3 = 2.3.
    const int found = engine::Physics::OverlapSphereNonAlloc(
        agent.enemyColPoint, 2.0f * extents.x + 2.0f * extents.z + 0.3f, enemyCoverColliders.data(),
        static_cast<int>(enemyCoverColliders.size()), cover->coverLayers);
    if (found == 0) {
        return nullptr;
    }
    const engine::Transform& self = transform();
    float best = -1.0f;
    engine::Collider* chosen = nullptr;
    for (int i = 0; i < found; ++i) {
        const Vector3 towards =
            (enemyCoverColliders[i]->transform().position() - self.position()).normalized();
        // The dot product of unit vectors is 1 straight ahead and -1 behind, so a cover 30 degrees
        // off (0.87) beats one at 60 (0.5).
        const float facing = Vector3::Dot(towards, self.forward());
        if (facing > best) {
            best = facing;
            chosen = enemyCoverColliders[i];
        }
    }
    // A cover exactly behind scores -1 and is never chosen above, so the first one found stands
    // in.
    return &(chosen ? chosen : enemyCoverColliders[0])->transform();
}

// ---- Sounds.

void CoverShooterBehaviour::ReadyChaseAudio() {
    if (!tarvix) {
        return;
    }
    if (AudioEmpty() || !playAudioOnChase) {
        chaseAudioPlayed = false;
        shouldPlayChaseAudio = false;
        return;
    }
    // The decision to play is made once and held until PlayChaseAudio or ResetChaseAudio lowers
    // this flag; otherwise repeated calls would draw again.
    if (chaseAudioIsReady) {
        return;
    }
    chaseAudioIsReady = true;
    chaseAudioPlayed = false;
    shouldPlayChaseAudio = alwaysPlayOnChase || engine::Random::Range(0, 2) != 0;
}

void CoverShooterBehaviour::PlayChaseAudio() {
    if (AudioEmpty()) {
        return;
    }
    if (shouldPlayChaseAudio) {
        if (chaseAudioPlayed) {
            return;
        }
        // Keeps the result of PlayAudio, so a sound that didn't start is tried again on the next
        // call.
        chaseAudioPlayed = tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(AudioType::Chase));
    }
    chaseAudioIsReady = false;
}

void CoverShooterBehaviour::PlayMoveToShootAudio() {
    if (!playAudioOnMoveToShoot || AudioEmpty()) {
        return;
    }
    // Unless it should always play, a draw of 0 keeps this move silent.
    if (alwaysPlayOnMoveToShoot || engine::Random::Range(0, 2) != 0) {
        tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(AudioType::MoveToShoot));
    }
}

void CoverShooterBehaviour::PlayDuringShootingAudio() {
    if (AudioEmpty() || !playAudioDuringShooting) {
        duringShootingAudioPlayed = false;
        return;
    }
    // One sound per turn: AttackingTimers lowers the flag when the turn ends.
    if (duringShootingAudioPlayed) {
        return;
    }
    if (alwaysPlayDuringShooting) {
        duringShootingAudioPlayed =
            tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(AudioType::DuringShooting));
        return;
    }
    // Raised before the draw, so that a lost draw is not repeated at the next shot of the same
    // turn.
    duringShootingAudioPlayed = true;
    if (engine::Random::Range(0, 2) != 0) {
        tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(AudioType::DuringShooting));
    }
}

}  // namespace TarvixAISpace
