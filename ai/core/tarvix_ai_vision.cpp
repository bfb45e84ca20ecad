// TarvixAI: the vision pulse, sight rays, the contact check and taking or dropping an enemy.
#include <algorithm>
#include <array>
#include <cmath>

#include "ai/core/agent_path_prefetch.h"
#include "ai/core/tarvix_ai.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/physics.h"

using engine::Collider;
using engine::GameObject;
using engine::LayerMask;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr int kRayHitCapacity = 64;  // hits kept by one all-hits sight ray
// VisibleRayScore keeps at most this many hits and picks the nearest among those it kept.
constexpr int kVisibleHitCapacity = 15;
constexpr int kContactCapacity = 13;

// A candidate's colliders, gathered for one sight test at a time: one list per thread, kept
// from test to test, instead of one in every agent.
std::vector<Collider*>& SightCandidateColliders() {
    // Callers on one thread share this list, so nothing may gather into it again while
    // MultiRayVisible is still walking the previous candidate's colliders.
    thread_local std::vector<Collider*> colliders;
    return colliders;
}

}  // namespace

// Checks both directions because a hit may land on a bone below the target or on a parent above
// it. Two siblings under one root do not match.
bool TarvixAI::LiesUnderEitherWay(const Transform& a, const Transform& b) const {
    return a.IsChildOf(b) || b.IsChildOf(a);
}

// Measured from the cone's axis, so callers compare it with half the opening: a coneAngle of 90
// admits up to 45 degrees to either side.
float TarvixAI::ViewAngle(const Vector3& point) const {
    return Vector3::Angle(visionTransform().forward(), point - Eye());
}

// A world height, not an offset. With the vision transform at height 0, centerPosition.y at 1 and
// the default levels 1 and 0, the ceiling is 2.
float TarvixAI::SightCeiling() const {
    return visionTransform().position().y + centerPosition.y + vision.sightLevel +
           vision.maxSightLevel;
}

// ---- The pulse.

void TarvixAI::ChooseCone(float& angle, float& range) const {
    switch (state) {
        case State::normal:
            angle = vision.visionDuringNormalState.coneAngle;
            range = vision.visionDuringNormalState.sightRange;
            return;
        case State::attack:
            if (vision.visionDuringAttackState.alwaysApply || enemyToAttack) {
                angle = vision.visionDuringAttackState.coneAngle;
                range = vision.visionDuringAttackState.sightRange;
                return;
            }
            break;
        case State::goingToCover:
        case State::surprised:
            angle = vision.visionDuringAttackState.coneAngle;
            range = vision.visionDuringAttackState.sightRange;
            return;
        // A distracted agent goes on seeing with the cone of the state it was distracted from.
        case State::distracted:
            angle = PreviousStateVAngle();
            range = PreviousStateVRange();
            return;
        default:
            break;
    }
    angle = vision.visionDuringAlertState.coneAngle;
    range = vision.visionDuringAlertState.sightRange;
}

// One pulse picks a cone, gathers colliders in range, handles alert tags, filters hostiles into a
// short list, then takes the nearest or marks it as ignored. Hit and dead agents neither look nor
// advance the counter.
void TarvixAI::VisionCheck() {
    if (state == State::hit || state == State::death) {
        return;
    }
    // With pulseRate 10, ten calls only raise the counter from 0 to 10 and the eleventh does the
    // work. A rate of 0 looks on every call.
    if (visionCheckElapsed < vision.pulseRate) {
        ++visionCheckElapsed;
        return;
    }
    visionCheckElapsed = 0;
    // Has to come before the candidates are tested, because HostileInSight adds its targets to
    // this slot's notes during the same pulse.
    if (pathPrefetch) {
        pathPrefetch->BeginSightNotes(prefetchSlot);
    }

    float coneAngle = 0.0f;
    float range = 0.0f;
    ChooseCone(coneAngle, range);
    // On the stack rather than in the agent: a pulse's results are not kept past it.
    std::array<Collider*, kMaxVisionResults> visionColl{};
    // Range is measured from the agent's own transform, while angles and rays start at the eye.
    // Colliders beyond the array's capacity are not reported.
    const int found = engine::Physics::OverlapSphereNonAlloc(
        transform().position(), range, visionColl.data(), static_cast<int>(visionColl.size()),
        vision.hostileAndAlertLayers);

    std::array<Collider*, kMaxSeen> seen{};
    int seenCount = 0;
    for (int i = 0; i < found; ++i) {
        Collider* c = visionColl[i];
        if (!c || SkipOwnOrCompanion(*c)) {
            continue;
        }
        // The state is read again for each result because SawAlertTag may have changed it earlier
        // in this loop. The cone chosen above stays the same for the whole pulse.
        if (state != State::attack && state != State::goingToCover && state != State::hit &&
            !ReactToAlertTag(*c, coneAngle)) {
            continue;
        }
        if (friendly) {
            // A friendly agent looks only for alert tags, in every result of the pulse.
            continue;
        }
        if (seenCount >= kMaxSeen) {
            break;
        }
        if (HostileInSight(*c, coneAngle, seen, seenCount)) {
            seen[seenCount++] = c;
        }
    }
    if (friendly) {
        return;
    }
    // A single pulse without a visible hostile drops the enemy at once, along with the ignored
    // one.
    if (seenCount == 0) {
        ForgetEnemy();
        return;
    }
    SortNearestFirst(seen, seenCount);
    // Only the nearest hostile is tested for a path. While the ignored collider is still anywhere
    // among those seen, nothing changes; otherwise the nearest one becomes the new ignored enemy.
    if (ignoreUnreachableEnemy && !IsPathReachable(seen[0]->transform().position(), false)) {
        Collider* ignored = ignoredEnemyCollider();
        if (ignored && std::find(seen.begin(), seen.begin() + seenCount, ignored) !=
                           seen.begin() + seenCount) {
            return;
        }
        ForgetIgnoredEnemy();
        IgnoreEnemy(seen[0]);
        return;
    }
    // The enemy is stored before the reaction because Surprised reads its position from
    // enemyToAttack.
    TakeEnemy(*seen[0]);
    ReactToSighting();
}

// A stable insertion sort: at most kMaxSeen entries, and no scratch buffer to allocate.
void TarvixAI::SortNearestFirst(std::array<Collider*, kMaxSeen>& seen, int seenCount) const {
    const Vector3 position = transform().position();
    // Squared distances give the same order as real ones and save the root. They run to the
    // collider's transform, not to its nearest surface point.
    auto distance = [&](const Collider* c) {
        return (c->transform().position() - position).sqrMagnitude();
    };
    for (int i = 1; i < seenCount; ++i) {
        Collider* moving = seen[i];
        const float d = distance(moving);
        int j = i;
        // The strict comparison stops at an equal distance, which keeps ties in query order. For
        // 9, 4, 1 the 4 first moves ahead of the 9, then the 1 passes both.
        for (; j > 0 && d < distance(seen[j - 1]); --j) {
            seen[j] = seen[j - 1];
        }
        seen[j] = moving;
    }
}

bool TarvixAI::SkipOwnOrCompanion(const Collider& c) const {
    if (LiesUnderEitherWay(transform(), c.transform())) {
        return true;
    }
    const Transform* companion = companionTo.get();
    // The companion is matched one way: the result is skipped when companionTo lies under its
    // transform, and only in companionMode with a companion set.
    return companionMode && companion && companion->IsChildOf(c.transform());
}

// Returns false when the result is to be skipped altogether.
bool TarvixAI::ReactToAlertTag(Collider& c, float coneAngle) {
    // A collider without an alert tag, or outside the cone, returns true so that the caller can
    // still test it as a hostile. Failing one of the height checks returns false and ends its
    // turn.
    const int index = vision.GetAlertTagIndex(c.tag());
    if (index < 0) {
        return true;
    }
    GameObject& object = c.gameObject();
    // An angle of exactly half the cone counts as outside here, whereas HostileInSight still
    // accepts it.
    if (!(ViewAngle(object.transform().position()) < coneAngle / 2.0f)) {
        return true;
    }
    if (object.transform().position().y > SightCeiling()) {
        return false;
    }
    // Uses the height of the point nearest the eye. With the agent at height 0 and
    // centerPosition.y at 1, a point at 0.4 is skipped and one at 1.2 goes on.
    const float level = c.ClosestPoint(Eye()).y;
    if (std::fabs(transform().position().y - level) < centerPosition.y) {
        // An alert object at the agent's own level is not reacted to.
        return false;
    }
    SawAlertTag(object, index);
    return true;
}

// The tests run from cheap to costly: tag, cone and ceiling, minimum level, duplicates, and rays
// last. The order keeps physics queries to candidates that passed everything else.
bool TarvixAI::HostileInSight(Collider& c, float coneAngle,
                              const std::array<Collider*, kMaxSeen>& seen, int seenCount) {
    if (!vision.IsHostileTag(c.tag())) {
        return false;
    }
    // Judging the nearest point rather than the centre lets a large object count when only its
    // near side is inside the cone.
    const Vector3 nearest = c.ClosestPoint(Eye());
    if (ViewAngle(nearest) > coneAngle / 2.0f || nearest.y > SightCeiling()) {
        return false;
    }
    // With the agent at height 0 and centerPosition.y at 1, a nearest point at 0.5 gives 0.6 and
    // is rejected, while one at 0.95 gives 1.05 and passes. Attack, cover and surprise skip this
    // check.
    if (vision.useMinLevel && state != State::attack && state != State::goingToCover &&
        state != State::surprised &&
        std::fabs(transform().position().y - (nearest.y + 0.1f)) < centerPosition.y) {
        return false;
    }
    // An object with several colliders takes one slot only; the first of them to pass stands for
    // it.
    for (int i = 0; i < seenCount; ++i) {
        if (LiesUnderEitherWay(seen[i]->transform(), c.transform())) {
            return false;
        }
    }
    const LayerMask layers = SightRayLayers();
    std::vector<Collider*>& candidateColliders = SightCandidateColliders();
    c.gameObject().GetComponentsInChildren(candidateColliders);
    const int count = static_cast<int>(candidateColliders.size());
    // Up to three colliders need one successful ray, and eight need four of their 24. An object
    // with none still requires 1, so MultiRayVisible turns it down.
    const int required = count < 3 ? 1 : count / 2;
    // With multi-ray vision off, the call casts a single ray and does not use the required score.
    if (!vision.multiRayVision) {
        return RayCastObjectColliders(c.gameObject(), layers, required);
    }
    // Noted before the rays are cast, so a target is recorded whether or not it turns out to be
    // visible.
    if (pathPrefetch) {
        pathPrefetch->NoteSightTarget(prefetchSlot, c.gameObject());
    }
    return MultiRayVisible(c.gameObject(), candidateColliders, layers, required);
}

// A cover shooter in attack or cover leaves out layersToDetect, so an obstacle found only on those
// layers never enters the ray's hits and cannot block it.
LayerMask TarvixAI::SightRayLayers() const {
    const bool coverShooting =
        (state == State::attack || state == State::goingToCover) && coverShooterMode;
    return coverShooting ? vision.hostileAndAlertLayers
                         : vision.layersToDetect | vision.hostileAndAlertLayers;
}

// Keeps the squared and plain distance in step. Both follow enemyColPoint, so that must be updated
// first.
void TarvixAI::RecomputeEnemyDistance() {
    const Vector3 offset = ValidateYPoint(enemyColPoint) - transform().position();
    distanceToEnemySqrMag = offset.sqrMagnitude();
    distanceToEnemy = std::sqrt(distanceToEnemySqrMag);
}

// enemyColPoint is left alone, so the distance is then measured to the last known point.
void TarvixAI::ForgetEnemy() {
    enemyToAttack.Reset();
    ForgetIgnoredEnemy();
    RecomputeEnemyDistance();
}

// Clears checkEnemyPosition, the point SetEnemy fills for an enemy not yet taken by sight, and
// sets the contact point before the distance that depends on it.
void TarvixAI::TakeEnemy(Collider& c) {
    enemyToAttack = &c.gameObject();
    enemyColPoint = c.ClosestPoint(Eye());
    checkEnemyPosition = Vector3::zero();
    captureEnemyTimeStamp = engine::Time::time();
    RecomputeEnemyDistance();
}

// Agents already fighting, surprised, hit or dead keep their state. One that was calm, directly or
// before a distraction, goes through Surprised; the rest attack at once.
void TarvixAI::ReactToSighting() {
    switch (state) {
        case State::attack:
        case State::goingToCover:
        case State::surprised:
        case State::hit:
        case State::death:
            return;
        case State::normal:
            Surprised();
            return;
        case State::distracted:
            if (previousState == State::normal) {
                Surprised();
                return;
            }
            break;
        default:
            break;
    }
    SetState(State::attack);
}

void TarvixAI::SawAlertTag(GameObject& alertObj, int index) {
    if (index < 0 || index >= static_cast<int>(vision.alertTags.size())) {
        return;
    }
    // Name, object and position are recorded before the ray test, so they describe the latest
    // candidate even if it proves hidden. The name must also be read before SetTag replaces it,
    // since the log message uses it.
    sawAlertTagName = alertObj.tag();
    sawAlertTagObject = &alertObj.transform();
    float reach = 0.0f;
    if (const Collider* collider = alertObj.GetComponent<Collider>()) {
        const Vector3 size = collider->bounds().size();
        // Bounds of 2 by 3 metres in x and z give a reach of 5. Without a collider it stays 0.
        reach = size.x + size.z;
    }
    sawAlertTagPos = GetSamplePosition(ValidateYPoint(alertObj.transform().position()), reach);
    if (!RayCastObjectColliders(alertObj, vision.layersToDetect | vision.hostileAndAlertLayers,
                                1)) {
        return;
    }
    const TarvixAISpace::AlertTags& entry = vision.alertTags[index];
    const std::string newTag = entry.fallBackTag.empty() ? "Untagged" : entry.fallBackTag;
    // A missing behaviour is only logged; the object is still retagged and the state still
    // changes.
    if (!entry.behaviourScript) {
        engine::Log::Info("Alert Tag: " + sawAlertTagName +
                          " behaviour is empty so nothing will be enabled.");
    }
    // Once retagged, the object no longer matches this entry, so later pulses do not react to it
    // again on its account.
    alertObj.SetTag(newTag);
    SetState(State::sawAlertTag);
}

// ---- Sight rays.

bool TarvixAI::RayCastObjectColliders(GameObject& go, LayerMask layersToHit,
                                      int minDetectionScore) {
    const Vector3 eye = Eye();
    const Transform& target = go.transform();
    // The single-ray mode needs a collider on the object itself, not on a child, and ignores
    // minDetectionScore.
    if (!vision.multiRayVision) {
        Collider* own = go.GetComponent<Collider>();
        if (!own) {
            return false;
        }
        // The extra 5 metres let the ray run past the target's origin: a target 12 metres away
        // gets a ray of 17.
        const float length = Vector3::Distance(target.position(), eye) + 5.0f;
        return CheckTargetVisibleWithRay(target, eye, own->ClosestPoint(eye) - eye, length,
                                         layersToHit);
    }
    std::vector<Collider*>& candidateColliders = SightCandidateColliders();
    // Fills the shared list again, even when the caller has just gathered the same object.
    go.GetComponentsInChildren(candidateColliders);
    return MultiRayVisible(go, candidateColliders, layersToHit, minDetectionScore);
}

// Three rays at each collider of the object: at its point nearest the eye, nearest its box's
// top corner and nearest the opposite top corner.
bool TarvixAI::MultiRayVisible(GameObject& go, const std::vector<Collider*>& colliders,
                               LayerMask layersToHit, int minDetectionScore) {
    // Without colliders no ray can score, so only a requirement of zero or less is met.
    if (colliders.empty()) {
        return minDetectionScore <= 0;
    }
    const Vector3 eye = Eye();
    const Transform& target = go.transform();
    int score = 0;
    for (Collider* k : colliders) {
        const SightAims aims = AimsAt(*k, eye, transform().position());
        for (const Vector3& aim : aims.points) {
            // Each ray that reaches the object adds one, so two colliders can score up to 6.
            if (CheckTargetVisibleWithRay(target, eye, aim - eye, aims.length, layersToHit)) {
                ++score;
            }
        }
    }
    return score >= minDetectionScore;
}

TarvixAI::SightAims TarvixAI::AimsAt(const Collider& collider, const Vector3& eye,
                                     const Vector3& position) {
    const engine::Bounds box = collider.bounds();
    // Differs from box.max() in x only: centre (0, 1, 0) with extents (0.5, 1, 0.5) gives (-0.5,
    // 2, 0.5) against (0.5, 2, 0.5). ClosestPoint then pulls both corners onto the collider, so
    // rays do not aim at empty box space.
    const Vector3 corner(box.center.x - box.extents.x, box.center.y + box.extents.y,
                         box.center.z + box.extents.z);
    return {{collider.ClosestPoint(eye), collider.ClosestPoint(box.max()),
             collider.ClosestPoint(corner)},
            Vector3::Distance(collider.transform().position(), position) + 5.0f};
}

// Here startDir is the ray's origin and targetDir its direction. Going outward, the agent's own
// parts are passed through, the target's hierarchy means visible, and anything else blocks. A ray
// that hits nothing counts as not visible.
bool TarvixAI::CheckTargetVisibleWithRay(const Transform& target, const Vector3& startDir,
                                         const Vector3& targetDir, float rayDistance,
                                         LayerMask layers) {
    // One buffer for every agent: queries run on the game thread, one at a time.
    static std::array<engine::RaycastHit, kRayHitCapacity> hits;
    int count = pathPrefetch
                    ? pathPrefetch->TakeSightRay(prefetchSlot, startDir, targetDir, rayDistance,
                                                 layers, hits.data(), kRayHitCapacity)
                    : -1;
    // A negative count means there is no prefetched result and the ray is cast now. Zero is a real
    // answer, a ray that hit nothing, and must not trigger a second cast.
    if (count < 0) {
        count = engine::Physics::RaycastNonAlloc(startDir, targetDir, hits.data(), kRayHitCapacity,
                                                 rayDistance, layers);
    }
    // The walk below stops at the first hit that decides, which is only right when hits come
    // nearest first.
    engine::Physics::SortByDistance(hits.data(), count);
    for (int i = 0; i < count; ++i) {
        const Transform* hit = hits[i].transform;
        if (!hit) {
            continue;
        }
        if (LiesUnderEitherWay(*hit, target)) {
            return true;
        }
        if (LiesUnderEitherWay(*hit, transform())) {
            continue;
        }
        return false;
    }
    return false;
}

// Returns 1 when the nearest hit outside the agent belongs to go's hierarchy, otherwise 0. A
// positive sphereRadius sweeps a sphere instead of casting a thin ray.
int TarvixAI::VisibleRayScore(const Vector3& origin, const Vector3& direction, float length,
                              LayerMask layers, const GameObject& go, bool dropZeroPoint,
                              float sphereRadius) {
    static std::array<engine::RaycastHit, kVisibleHitCapacity> hits;
    const int count =
        sphereRadius > 0.0f
            ? engine::Physics::SphereCastNonAlloc(origin, sphereRadius, direction, hits.data(),
                                                  kVisibleHitCapacity, length, layers)
            : engine::Physics::RaycastNonAlloc(origin, direction, hits.data(), kVisibleHitCapacity,
                                               length, layers);
    const engine::RaycastHit* nearest = nullptr;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = hits[i];
        // Hits at distance 0, and with dropZeroPoint those at the world origin, are passed over so
        // that they cannot win as the nearest.
        if (!hit.transform || LiesUnderEitherWay(*hit.transform, transform()) ||
            hit.distance == 0.0f || (dropZeroPoint && hit.point == Vector3::zero())) {
            continue;
        }
        if (!nearest || hit.distance < nearest->distance) {
            nearest = &hit;
        }
    }
    return nearest && LiesUnderEitherWay(go.transform(), *nearest->transform) ? 1 : 0;
}

// Aims three probes at enemyColPoint, from the agent's right, its left and its eye, and counts
// those that reach go. It relies on enemyColPoint and distanceToEnemy being current for that same
// object.
bool TarvixAI::CheckObjectCompletelyVisible(const GameObject* go, LayerMask layersToHit,
                                            int minDetectionScore) {
    if (!go) {
        return false;
    }
    // Only three probes exist, so a higher requirement could never be met; 5 becomes 3.
    const int required = std::min(minDetectionScore, 3);
    const Vector3 toTarget = go->transform().position() - transform().position();
    // With a radius of 0.5, an x of 0.8 is cut to 0.25 and an x of -0.6 is raised to 0.1. With a
    // radius of 0.1 the cap is 0.05, yet the floor still gives 0.1.
    float side = toTarget.normalized().x;
    // Clamped the engine's way: below the floor gives the floor even when the ceiling is lower.
    side = std::min(side, AgentRadius() / 2.0f);
    side = std::max(side, 0.1f);
    const float length = distanceToEnemy + 5.0f;
    int score = 0;
    const Vector3 rightOrigin = transform().TransformPoint(centerPosition + Vector3(side, 0, 0));
    score += VisibleRayScore(rightOrigin, enemyColPoint - rightOrigin, length, layersToHit, *go,
                             true, 0.0f);
    const Vector3 leftOrigin = transform().TransformPoint(centerPosition - Vector3(side, 0, 0));
    score += VisibleRayScore(leftOrigin, enemyColPoint - leftOrigin, length, layersToHit, *go,
                             false, 0.0f);
    const Vector3 eye = Eye();
    // The eye probe is a sphere of radius 0.1, so it needs a little clearance around the line of
    // sight.
    score += VisibleRayScore(eye, enemyColPoint - eye, length, layersToHit, *go, false, 0.1f);
    return score >= required;
}

// Must pick the same cone as PreviousStateVRange for each state, or a distracted agent would mix
// one state's angle with another's range.
float TarvixAI::PreviousStateVAngle() const {
    switch (previousState) {
        case State::normal:
            return vision.visionDuringNormalState.coneAngle;
        case State::alert:
            return vision.visionDuringAlertState.coneAngle;
        case State::attack:
            return vision.visionDuringAttackState.coneAngle;
        default:
            // Distracted from cover, a surprise or an alert tag: a cone of 0 would blind it.
            return vision.visionDuringAlertState.coneAngle;
    }
}

float TarvixAI::PreviousStateVRange() const {
    switch (previousState) {
        case State::normal:
            return vision.visionDuringNormalState.sightRange;
        case State::alert:
            return vision.visionDuringAlertState.sightRange;
        case State::attack:
            return vision.visionDuringAttackState.sightRange;
        default:
            // Distracted from cover, a surprise or an alert tag: a cone of 0 would blind it.
            return vision.visionDuringAlertState.sightRange;
    }
}

// ---- Close contact.

void TarvixAI::SurroundingsCheck() {
    // Contact looks for hostiles around the eye in every direction, without a cone, and only while
    // no enemy is known.
    if (!checkEnemyContact || friendly || enemyToAttack || state == State::hit ||
        state == State::death) {
        return;
    }
    GameObject* contact = CheckSurroundingForTarget();
    if (!contact) {
        return;
    }
    const Transform* companion = companionTo.get();
    if ((companionMode && companion && companion->IsChildOf(contact->transform())) ||
        LiesUnderEitherWay(transform(), contact->transform())) {
        return;
    }
    // Same rule as in the vision pulse, but the ignored enemy is matched by hierarchy, so touching
    // another part of the same object does not start over.
    if (ignoreUnreachableEnemy && !IsPathReachable(contact->transform().position(), false)) {
        const Collider* ignored = ignoredEnemyCollider();
        if (ignored && LiesUnderEitherWay(ignored->transform(), contact->transform())) {
            return;
        }
        ForgetIgnoredEnemy();
        IgnoreEnemy(contact->GetComponent<Collider>());
        return;
    }
    if (state == State::normal) {
        // Passing false leaves the state change to Surprised. SetEnemy does not fill
        // enemyToAttack, so enemyPosOnSurprised keeps the value CheckSurroundingForTarget stored.
        SetEnemy(*contact, false, false);
        Surprised();
    } else if (state == State::distracted && previousState == State::normal) {
        Surprised();
    } else {
        SetEnemy(*contact, true, false);
    }
}

GameObject* TarvixAI::CheckSurroundingForTarget() {
    if (state == State::attack || state == State::goingToCover || state == State::surprised) {
        return nullptr;
    }
    // Four calls only count and the fifth searches. The states returned above do not advance the
    // counter.
    if (++checkSurroundingElapsed <= 4) {
        return nullptr;
    }
    checkSurroundingElapsed = 0;
    std::array<Collider*, kContactCapacity> results{};
    const int count = engine::Physics::OverlapSphereNonAlloc(
        Eye(), enemyContactRadius, results.data(), kContactCapacity, vision.hostileAndAlertLayers);
    const LayerMask layers = vision.layersToDetect | vision.hostileAndAlertLayers;
    for (int i = 0; i < count; ++i) {
        Collider* c = results[i];
        if (!c || LiesUnderEitherWay(c->transform(), transform()) ||
            !vision.IsHostileTag(c->tag())) {
            continue;
        }
        // Stored before the ray test, so it holds the last hostile tried even if that one was
        // hidden.
        enemyPosOnSurprised = c->transform().position();
        if (RayCastObjectColliders(c->gameObject(), layers, 1)) {
            return &c->gameObject();
        }
    }
    return nullptr;
}

// ---- Taking and dropping an enemy.

void TarvixAI::IgnoreEnemy(Collider* enemyColl) {
    // The current enemy and the attack flag are cleared in every state, but surprised, hit and
    // dead agents return below without remembering the ignored enemy or moving.
    enemyToAttack.Reset();
    isAttacking = false;
    switch (state) {
        case State::normal:
            ChangeState("alert");
            break;
        case State::alert:
            break;
        case State::surprised:
        case State::hit:
        case State::death:
            return;
        default:
            SetState(State::alert);
            break;
    }
    Rare().ignoredEnemy = enemyColl;
    if (!fallBackPoints.empty()) {
        const Vector3 point =
            fallBackPoints[engine::Random::Range(0, static_cast<int>(fallBackPoints.size()))];
        // A point at the world origin counts as unset, and the agent then stays where it is.
        if (point != Vector3::zero()) {
            MoveToLocation(point, false);
        }
    }
}

void TarvixAI::SetEnemyOnHitFinish(GameObject& enemy, bool turnStateToAttack, bool randomizePoint) {
    // Lets this one call change the state while the agent is still in its hit state; SetEnemy
    // would otherwise hold it.
    finishingHit = true;
    SetEnemy(enemy, turnStateToAttack, randomizePoint);
    finishingHit = false;
}

void TarvixAI::SetEnemy(GameObject& enemy, bool turnStateToAttack, bool randomizePoint) {
    // The deferred call keeps a handle instead of the reference, because the object may be gone by
    // the time it runs. It then repeats the request with the same arguments.
    if (DeferUntilStarted(
            [this, target = engine::Handle<GameObject>(enemy), turnStateToAttack, randomizePoint] {
                if (GameObject* alive = target.get()) {
                    SetEnemy(*alive, turnStateToAttack, randomizePoint);
                }
            })) {
        return;
    }
    if (state == State::death || !enabled()) {
        return;
    }
    // A knocked-out or hit agent keeps its state until its hit state finishes.
    const bool holdState = state == State::hit && !finishingHit;
    // Being given an enemy ends friendliness, even if the call returns further down.
    friendly = false;
    // An enemy already taken is not displaced by a different one; the call goes on only when the
    // known enemy lies under the given object.
    if (const GameObject* known = enemyToAttack.get();
        known && !known->transform().IsChildOf(enemy.transform())) {
        return;
    }
    const Vector3 enemyPosition = enemy.transform().position();
    Vector3 point = enemyPosition;
    if (randomizePoint) {
        point = RandomSpherePoint(enemyPosition, -1.0f, true);
        if (point == Vector3::zero()) {
            // No mesh near the random point: investigate where the enemy stands.
            point = enemyPosition;
        }
    }
    checkEnemyPosition = point;
    if (!IsPathReachable(point, false)) {
        Vector3 nearest;
        // Searches around the enemy, not the random point, within twice the agent's height: 4
        // metres for an agent 2 metres tall. If that fails too, there is nowhere to go and the
        // agent turns alert instead of attacking.
        if (!ClosestNavMeshPoint(enemyPosition, 2.0f * AgentHeight(), nearest)) {
            if (!holdState) {
                ChangeState("alert");
            }
            return;
        }
        checkEnemyPosition = nearest;
    }
    // This is the enemy's origin, whereas TakeEnemy stores the surface point nearest the eye.
    enemyColPoint = enemyPosition;
    if (turnStateToAttack && !holdState) {
        SetState(State::attack);
    }
}

// With useSurprisedState off, the agent skips the pause and attacks directly, unless it is already
// fighting, surprised or dead.
void TarvixAI::Surprised() {
    if (state == State::hit) {
        return;
    }
    if (useSurprisedState) {
        if (const GameObject* enemy = enemyToAttack.get()) {
            enemyPosOnSurprised = enemy->transform().position();
        }
        SetState(State::surprised);
        return;
    }
    if (state != State::attack && state != State::goingToCover && state != State::surprised &&
        state != State::death) {
        SetState(State::attack);
    }
}

// Changes nothing for an agent already fighting, surprised, hit or dead, so callers need not check
// the state first.
void TarvixAI::TurnToAttackState() {
    if (state != State::attack && state != State::goingToCover && state != State::surprised &&
        state != State::hit && state != State::death) {
        SetState(State::attack);
    }
}
