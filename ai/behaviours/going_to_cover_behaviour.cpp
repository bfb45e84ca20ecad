/*
 * Takes an agent from searching for a cover to standing behind it, with coverProps.cover as the
 * switch: while it is empty StateUpdate calls FindCover, and once ChooseCover has filled it
 * MoveToChosenCover runs and, on arrival, TakeCover. A search filters the colliders around the
 * agent, sorts them by distance and claims the first with a side that hides it. The claim is kept
 * in a marker on the cover object, where other agents' searches read it. Calls to the shooter and
 * a blown cover can disable this component in mid-frame, so enabled() is tested again after them.
 */
#include "ai/behaviours/going_to_cover_behaviour.h"

#include <algorithm>

#include "ai/behaviours/cover_shooter_behaviour.h"
#include "platform/core/field_codecs.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_world.h"
#include "platform/physics/physics.h"

namespace TarvixAISpace {

using engine::Vector3;

void GoingToCoverBehaviour::Describe(engine::TypeBuilder<GoingToCoverBehaviour>& t) {
    using G = GoingToCoverBehaviour;
    t.Field("coverLayers", &G::coverLayers)
        .Field("hideSensitivity", &G::hideSensitivity)
        .Field("searchDistance", &G::searchDistance)
        .Field("showSearchDistance", &G::showSearchDistance)
        .Field("minCoverHeight", &G::minCoverHeight)
        .Field("highCoverHeight", &G::highCoverHeight)
        .Field("highCoverAnim", &G::highCoverAnim)
        .Field("lowCoverAnim", &G::lowCoverAnim)
        .Field("coverAnimT", &G::coverAnimT)
        .Field("rotateToCoverNormal", &G::rotateToCoverNormal)
        .Field("rotateToCoverSpeed", &G::rotateToCoverSpeed)
        .Field("onlyAttackAfterCover", &G::onlyAttackAfterCover)
        .Field("playAudioOnGoingToCover", &G::playAudioOnGoingToCover)
        .Field("alwaysPlayAudio", &G::alwaysPlayAudio);
}

// ---- Lifecycle.

void GoingToCoverBehaviour::PrepareAtStart() {
    FindShooter();
}

CoverShooterBehaviour* GoingToCoverBehaviour::FindShooter() {
    if (!coverShooterBehaviour) {
        coverShooterBehaviour = GetComponent<CoverShooterBehaviour>();
    }
    CoverShooterBehaviour* shooter = coverShooterBehaviour.get();
    // The shooter may not have started yet: it learns of its cover behaviour here.
    if (shooter && !shooter->gtcBehaviour) {
        shooter->gtcBehaviour = this;
    }
    return shooter;
}

void GoingToCoverBehaviour::ResetOnDisable() {
    // Gives the claim back, so other agents may choose this cover. lastCover is kept on purpose of
    // the next search, which can avoid it after a hit.
    RemoveCoverOccupation();
    blownCover.Reset();
    if (TarvixAI* agent = tarvix.get()) {
        agent->ResetCenterPosition();
        agent->tookCover = false;
    }
}

// ---- The frame.

void GoingToCoverBehaviour::StateUpdate() {
    TarvixAI& agent = *tarvix;
    CoverShooterBehaviour* shooter = FindShooter();
    // The steps below use the shooter and enemyToAttack without testing them again, so the frame
    // must end here when either is absent.
    if (!shooter || !agent.coverShooterMode || agent.friendly || !agent.enemyToAttack) {
        agent.SetState(TarvixAI::State::attack);
        return;
    }
    shooter->CallOthers();
    if (!onlyAttackAfterCover) {
        shooter->TimeUntilAttack();
        if (!enabled()) {
            return;  // the countdown gave the agent its turn
        }
    }
    if (coverProps.cover) {
        MoveToChosenCover();
        return;
    }
    // After a hit in cover the next search avoids that cover; a blown cover is avoided too.
    FindCover(agent.hitWhileInCover ? lastCover.get() : blownCover.get());
}

// Runs on each frame while a cover is held, also after arrival, so TakeCover is repeated and can
// turn the agent a step further and look for the enemy again.
void GoingToCoverBehaviour::MoveToChosenCover() {
    TarvixAI& agent = *tarvix;
    const CoverShooterBehaviour& shooter = *coverShooterBehaviour;
    lastCover = coverProps.cover;
    const WalkStep step = WalkTo(agent, coverProps.coverPoint, shooter.moveSpeed, shooter.turnSpeed,
                                 shooter.moveAnim, shooter.idleMoveT, "front", 0.0f);
    if (step == WalkStep::arrived) {
        TakeCover();
        return;
    }
    agent.ResetCenterPosition();
    if (step == WalkStep::unreachable) {
        RemoveCoverOccupation();  // the way was cut off: search again next frame
    }
}

// ---- The search.

void GoingToCoverBehaviour::FindCover(engine::Transform* coverToAvoid) {
    if (!FindShooter()) {
        return;
    }
    TarvixAI& agent = *tarvix;
    agent.hitWhileInCover = false;
    agent.tookCover = false;
    const int found = engine::Physics::OverlapSphereNonAlloc(transform().position(), searchDistance,
                                                             coverColliders.data(),
                                                             kMaxCoverColliders, coverLayers);
    const engine::Transform* enemyCover = coverShooterBehaviour->GetTargetCover();
    int rejected = 0;
    for (int i = 0; i < found; ++i) {
        if (RejectCandidate(*coverColliders[i], coverToAvoid, enemyCover, found)) {
            // Rejected entries are nulled, not removed, and the sort moves them to the back: with
            // 5 found and 2 rejected the loop below tries indexes 0 to 2.
            coverColliders[i] = nullptr;
            ++rejected;
        }
    }
    // Only this query's results: entries past `found` are stale from earlier searches.
    std::sort(coverColliders.begin(), coverColliders.begin() + found,
              [this](const engine::Collider* a, const engine::Collider* b) {
                  return ColliderArraySortComparer(a, b) < 0;
              });
    for (int i = 0; i < found - rejected; ++i) {
        if (TryCover(*coverColliders[i])) {
            return;
        }
    }
    NoCoversFound();
}

bool GoingToCoverBehaviour::RejectCandidate(engine::Collider& c, engine::Transform* coverToAvoid,
                                            const engine::Transform* enemyCover, int found) {
    TarvixAI& agent = *tarvix;
    const CoverShooterBehaviour& shooter = *coverShooterBehaviour;
    engine::Transform& coverTransform = c.transform();
    const float toEnemy =
        Vector3::Distance(agent.ValidateYPoint(coverTransform.position()), agent.enemyColPoint);
    // The distance runs from the cover to the enemy, not from the agent. With distanceFromEnemy 10
    // a cover at 8 m is rejected (8 + 2 >= 10), while one at 7.5 m passes if it also lies within
    // the sight range.
    if (toEnemy + 2.0f >= shooter.distanceFromEnemy ||
        toEnemy > agent.vision.visionDuringAttackState.sightRange) {
        return true;
    }
    if (2.0f * c.bounds().extents.y < minCoverHeight) {
        return true;
    }
    if (&coverTransform == coverToAvoid) {
        return true;
    }
    // The draw is made for each candidate but matters only for the last cover. It is skipped when
    // a single collider was found, since dropping that one would leave no cover, and when a cover
    // is already being avoided.
    if (found != 1 && !coverToAvoid && CalculateChangeCoverFrequency()) {
        if (const engine::Transform* last = lastCover.get();
            last && last->IsChildOf(coverTransform)) {
            return true;
        }
    }
    if (enemyCover && enemyCover->IsChildOf(coverTransform)) {
        return true;  // never hide behind the enemy's own cover
    }
    const auto* marker = c.gameObject().GetComponent<TarvixAICoverManager>();
    return marker && marker->OccupiedByOther(transform());
}

int GoingToCoverBehaviour::ColliderArraySortComparer(const engine::Collider* a,
                                                     const engine::Collider* b) const {
    if (!a && b) {
        return 1;
    }
    if (a && !b) {
        return -1;
    }
    if (!a) {
        return 0;
    }
    const Vector3 position = transform().position();
    const float da = Vector3::Distance(position, a->transform().position());
    const float db = Vector3::Distance(position, b->transform().position());
    return da < db ? -1 : (da > db ? 1 : 0);
}

bool GoingToCoverBehaviour::NearestSide(const Vector3& point, float radius,
                                        engine::NavMeshHit& nearest,
                                        engine::NavMeshHit& edge) const {
    const engine::NavMeshWorld* world = scene().GetSystem<engine::NavMeshWorld>();
    return world &&
           world->SamplePosition(point, nearest, radius, engine::NavMeshAreas::kAllAreas) &&
           world->FindClosestEdge(nearest.position, edge, engine::NavMeshAreas::kAllAreas);
}

// All three tests must pass: the edge faces away from the enemy, a path leads to it, and the enemy
// is not seen from it at standHeight. With the default -0.25 and unit vectors the normal must
// point more than about 104 degrees away from the enemy, so a side at right angles (dot 0) fails.
bool GoingToCoverBehaviour::SideHides(const engine::NavMeshHit& edge, float standHeight) {
    const Vector3 toEnemy = (tarvix->enemyColPoint - edge.position).normalized();
    return Vector3::Dot(edge.normal, toEnemy) < hideSensitivity &&
           tarvix->IsPathReachable(edge.position, false) &&
           !coverShooterBehaviour->CheckIfTargetSeenFromPoint(edge.position, true, standHeight);
}

bool GoingToCoverBehaviour::TryCover(engine::Collider& c) {
    TarvixAI& agent = *tarvix;
    const engine::Collider& first = *c.gameObject().GetComponent<engine::Collider>();
    const Vector3 extents = first.bounds().extents;
    const float radius = 2.0f * extents.x + 2.0f * extents.z;
    const float defaultHeight = agent.defaultCenterPos.y;
    // With a default centre height of 1, a 1.5 m cover counts as high (1.3 > 1) and is tested at
    // 1, while a 1.1 m cover is low and tested at 0.5. TakeCover picks its animation by
    // highCoverHeight instead.
    const bool high = 2.0f * c.bounds().extents.y - 0.2f > defaultHeight;
    const float standHeight = high ? defaultHeight : defaultHeight * 0.5f;
    const Vector3 coverPosition = c.transform().position();

    engine::NavMeshHit nearest;
    engine::NavMeshHit edge;
    if (!NearestSide(coverPosition, radius, nearest, edge)) {
        return false;
    }
    const Vector3 toEnemy = (agent.enemyColPoint - edge.position).normalized();
    if (Vector3::Dot(edge.normal, toEnemy) < hideSensitivity) {
        // The near side faces away from the enemy: it is the only side tried.
        if (!SideHides(edge, standHeight)) {
            return false;
        }
        ChooseCover(edge, c);
        return true;
    }
    // Steps 2 m from the cover's centre away from the enemy to find an edge on the other side: a
    // cover at x = 0, its near side at 1 and the enemy at 10 give x = -2.
    const Vector3 farPoint =
        coverPosition - 2.0f * (agent.enemyColPoint - nearest.position).normalized();
    engine::NavMeshHit farNearest;
    engine::NavMeshHit farEdge;
    if (!NearestSide(farPoint, radius, farNearest, farEdge) || !SideHides(farEdge, standHeight)) {
        return false;
    }
    ChooseCover(farEdge, c);
    return true;
}

// Values below 1 give false and values above 9 give true without a draw. Between them a higher
// value lowers the bar: 3 needs a draw above 7, 8 a draw above 2.
bool GoingToCoverBehaviour::CalculateChangeCoverFrequency() const {
    const int f = coverShooterBehaviour->changeCoverFrequency;
    if (f < 1) {
        return false;
    }
    if (f > 9) {
        return true;
    }
    return engine::Random::Range(1, 10) > 10 - f;
}

void GoingToCoverBehaviour::ChooseCover(const engine::NavMeshHit& hit, engine::Collider& cover) {
    engine::GameObject& coverObject = cover.gameObject();
    TarvixAICoverManager* marker = coverObject.GetComponent<TarvixAICoverManager>();
    if (!marker) {
        marker = &coverObject.AddComponent<TarvixAICoverManager>();
    }
    marker->occupiedBy = &transform();
    coverProps.coverManager = marker;
    coverProps.cover = &cover.transform();
    coverProps.coverPoint = hit.position;
    coverProps.coverHeight = 2.0f * cover.bounds().extents.y;
    PlayGoingToCoverAudio();
}

void GoingToCoverBehaviour::NoCoversFound() {
    RemoveCoverOccupation();
    coverShooterBehaviour->FoundNoCover();
}

// Emptying coverProps.cover is what sends StateUpdate back to searching. The marker is cleared
// only while it names this agent, so repeated calls are harmless and another agent's claim
// survives.
void GoingToCoverBehaviour::RemoveCoverOccupation() {
    coverProps.cover.Reset();
    if (TarvixAICoverManager* marker = coverProps.coverManager.get();
        marker && marker->occupiedBy.get() == &transform()) {
        marker->occupiedBy.Reset();
    }
}

// ---- In cover.

void GoingToCoverBehaviour::TakeCover() {
    TarvixAI& agent = *tarvix;
    const bool high = highCoverHeight <= coverProps.coverHeight;
    agent.animManager.Play(high ? highCoverAnim : lowCoverAnim, coverAnimT, false);
    LowerCenterPosition();
    RotateToCoverNormal();
    // This call may release the cover, claim another one or give the agent its attack turn, so the
    // steps after it must not rely on the cover used above.
    CheckCoverBlown();
    if (!enabled()) {
        return;  // the blown cover sent the agent to its attack turn
    }
    if (onlyAttackAfterCover) {
        coverShooterBehaviour->TimeUntilAttack();
        if (!enabled()) {
            return;
        }
    }
    agent.tookCover = true;
}

void GoingToCoverBehaviour::LowerCenterPosition() {
    TarvixAI& agent = *tarvix;
    const float height = coverProps.coverHeight;
    if (agent.centerPosition.y <= height - 0.2f) {
        return;
    }
    const Vector3 base = agent.defaultCenterPos;
    const float lowered = height - 0.4f <= 0.0f ? base.y * 0.5f : height - 0.4f;
    agent.centerPosition = Vector3(base.x, lowered, base.z);
}

void GoingToCoverBehaviour::RotateToCoverNormal() {
    const engine::Transform* cover = coverProps.cover.get();
    if (!rotateToCoverNormal || !cover) {
        return;
    }
    engine::Transform& self = transform();
    engine::RaycastHit hit;
    // Another object on the cover layers may stand between the agent and the cover; its normal is
    // used only if both belong to the same branch of the hierarchy.
    if (!engine::Physics::Raycast(self.position(), cover->position() - self.position(), hit,
                                  engine::Physics::kInfinity, coverLayers) ||
        !hit.transform || !(hit.transform->IsChildOf(*cover) || cover->IsChildOf(*hit.transform))) {
        return;
    }
    // The horizontal part of the surface normal: a vertical surface facing along z turns the
    // agent as well as one facing along x.
    const Vector3 facing(hit.normal.x, 0.0f, hit.normal.z);
    // A flat top gives a normal with no horizontal part, and a zero vector has no direction to
    // look along.
    if (!PointFound(facing)) {
        return;
    }
    // Turns the agent's forward along the outward normal, so its back comes to the cover. The turn
    // is spread over frames: 300 degrees per second at 0.02 s is a step of 6 degrees.
    const engine::Quaternion target = engine::Quaternion::LookRotation(facing);
    self.SetRotation(engine::Quaternion::RotateTowards(
        self.rotation(), target, rotateToCoverSpeed * engine::Time::deltaTime()));
}

void GoingToCoverBehaviour::CheckCoverBlown() {
    TarvixAI& agent = *tarvix;
    const Vector3 origin = agent.Eye();
    const Vector3 towards = agent.enemyColPoint - origin;
    if (!agent.CheckTargetVisibleWithRay(agent.enemyToAttack->transform(), origin, towards,
                                         towards.magnitude() + 5.0f, engine::LayerMask::All())) {
        return;
    }
    bool searchAgain = false;
    switch (coverShooterBehaviour->coverBlownDecision) {
        case CoverShooterBehaviour::CoverBlownDecision::AlwaysAttack:
            break;
        case CoverShooterBehaviour::CoverBlownDecision::TakeCover:
            searchAgain = true;
            break;
        case CoverShooterBehaviour::CoverBlownDecision::Randomize:
            searchAgain = engine::Random::Range(0, 2) == 0;
            break;
    }
    // The blown cover's marker is freed first, so the new search's choice keeps its own.
    blownCover = coverProps.cover;
    RemoveCoverOccupation();
    if (searchAgain) {
        FindCover(blownCover.get());
    } else {
        AttackFromCover();
    }
}

void GoingToCoverBehaviour::AttackFromCover() {
    tarvix->Attack();
}

void GoingToCoverBehaviour::PlayGoingToCoverAudio() {
    TarvixAI& agent = *tarvix;
    if (agent.IsAudioScriptableEmpty() || !playAudioOnGoingToCover) {
        return;
    }
    // With alwaysPlayAudio set no draw is made; otherwise a draw of 0 keeps the agent silent.
    if (alwaysPlayAudio || engine::Random::Range(0, 2) != 0) {
        agent.PlayAudio(agent.audioScriptable->GetAudio(AudioScriptable::AudioType::GoingToCover));
    }
}

}  // namespace TarvixAISpace
