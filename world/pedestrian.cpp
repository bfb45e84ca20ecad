/*
 * Runs a pedestrian from spawn to removal. OnStart tries to place it on the navigation mesh and
 * picks the nearest point of the named path. OnUpdate ages it, asks ShouldLeave, then follows a
 * mesh route, straight lines between path points or, with no path, its own heading; all three move
 * the body through WalkTowards. Collisions and player hits lead to KnockDown, which sets down_:
 * walking and the leaving checks then stop, and a timed Destroy takes over. nextPoint_,
 * nextCorner_ and route_ carry the walk between frames.
 */
#include "world/pedestrian.h"

#include <algorithm>
#include <limits>

#include "platform/animation/animator.h"
#include "platform/animation/humanoid.h"
#include "platform/core/field_codecs.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace {

using engine::Vector3;

constexpr float kAgentRadius = 0.3f;   // metres, the body's half width
constexpr float kAgentHeight = 1.8f;   // metres
constexpr float kBlowSpeed = 3.0f;     // metres per second a bullet or punch throws the body
constexpr float kThrowLift = 1.5f;     // metres per second upwards added to every fall
constexpr float kStraightLook = 1.0f;  // metres ahead walked towards without a path

// Height is dropped so that slopes and differing pivot heights affect neither arrival distances
// nor the facing direction.
Vector3 FlatOffset(const Vector3& from, const Vector3& to) {
    Vector3 offset = to - from;
    offset.y = 0.0f;
    return offset;
}

// Away from `from` along the ground, or along `fallback` when the two stand together.
Vector3 AwayFrom(const Vector3& from, const Vector3& at, const Vector3& fallback) {
    const Vector3 away = FlatOffset(from, at);
    return away.magnitude() > 1e-3f ? away.normalized() : fallback;
}

}  // namespace

void Pedestrian::Describe(engine::TypeBuilder<Pedestrian>& t) {
    t.Field("pathName", &Pedestrian::pathName)
        .Field("walkSpeed", &Pedestrian::walkSpeed)
        .Field("turnSpeed", &Pedestrian::turnSpeed)
        .Field("lifetime", &Pedestrian::lifetime)
        .Field("removeDistance", &Pedestrian::removeDistance)
        .Field("arriveDistance", &Pedestrian::arriveDistance)
        .Field("placeDistance", &Pedestrian::placeDistance)
        .Field("knockDownSpeed", &Pedestrian::knockDownSpeed)
        .Field("knockDownMass", &Pedestrian::knockDownMass)
        .Field("lieDownFor", &Pedestrian::lieDownFor);
}

// The strict comparison keeps the first of equally near children. A path without children would
// give 0, so OnStart checks the count before calling.
int Pedestrian::NearestPoint(const engine::Transform& path) const {
    int nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    for (int k = 0; k < path.childCount(); ++k) {
        const float distance =
            Vector3::Distance(path.GetChild(k)->position(), transform().position());
        if (distance < best) {
            best = distance;
            nearest = k;
        }
    }
    return nearest;
}

// Only a mesh already baked is used: a pedestrian never asks for a bake of its own.
bool Pedestrian::PlaceOnMesh() {
    auto* world = scene().GetSystem<engine::NavMeshWorld>();
    // Having no baked mesh counts as success: agent_ stays empty and WalkTowards moves the
    // transform directly.
    if (!world || !world->HasMesh()) {
        return true;
    }
    engine::NavMeshHit hit;
    if (!world->SamplePosition(transform().position(), hit, placeDistance,
                               engine::NavMeshAreas::kAllAreas)) {
        return false;
    }
    // Moved onto the mesh before the agent is added, so that the agent starts from a valid
    // position.
    transform().SetPosition(hit.position);
    auto& agent = gameObject().AddComponent<engine::NavMeshAgent>();
    agent.SetRadius(kAgentRadius);
    agent.SetHeight(kAgentHeight);
    agent_ = agent;
    return agent.isOnNavMesh();
}

void Pedestrian::OnStart() {
    if (!PlaceOnMesh()) {
        Destroy(gameObject());  // nowhere to walk near its spawn
        return;
    }
    if (auto* animator = GetComponent<engine::Animator>()) {
        animator->SetBool("walk", walkSpeed > 0.0f);
    }
    // A missing or empty path leaves path_ unset, which OnUpdate takes as walking straight ahead.
    if (engine::GameObject* path = scene().Find(pathName); path && path->transform().childCount()) {
        path_ = path->transform();
        nextPoint_ = NearestPoint(*path_);
    }
}

bool Pedestrian::onNavigationMesh() const {
    const engine::NavMeshAgent* agent = agent_.get();
    return agent && agent->isOnNavMesh();
}

bool Pedestrian::ShouldLeave() const {
    if (age_ >= lifetime) {
        return true;
    }
    const engine::Camera* camera = engine::Camera::main();
    // Without a main camera, only age makes it leave.
    return camera && Vector3::Distance(camera->transform().position(), transform().position()) >
                         removeDistance;
}

void Pedestrian::WalkTowards(const Vector3& goal) {
    const Vector3 step = FlatOffset(transform().position(), goal);
    const float distance = step.magnitude();
    const float dt = engine::Time::deltaTime();
    // On the goal itself there is no direction to face, and the division below would be by nearly
    // zero.
    if (distance <= 1e-5f) {
        return;
    }
    const Vector3 direction = step / distance;
    const engine::Quaternion facing = engine::Quaternion::LookRotation(direction);
    transform().SetRotation(engine::Quaternion::Slerp(transform().rotation(), facing,
                                                      std::clamp(turnSpeed * dt, 0.0f, 1.0f)));
    // The smaller value stops the body on the goal: at 2 metres per second a 0.1 second frame
    // allows 0.2 metres, cut to 0.05 if that is all that remains.
    const Vector3 offset = direction * std::min(distance, walkSpeed * dt);
    if (engine::NavMeshAgent* agent = agent_.get()) {
        agent->Move(offset);
    } else {
        transform().SetPosition(transform().position() + offset);
    }
}

void Pedestrian::WalkStraightAlong(engine::Transform& path) {
    // Keeps the index valid if the path has lost children since it was stored. The path must have
    // at least one child, which OnUpdate checks, or this would divide by zero.
    nextPoint_ %= path.childCount();
    Vector3 goal = path.GetChild(nextPoint_)->position();
    if (FlatOffset(transform().position(), goal).magnitude() <= arriveDistance) {
        nextPoint_ = (nextPoint_ + 1) % path.childCount();
        goal = path.GetChild(nextPoint_)->position();
    }
    WalkTowards(goal);
}

// The mesh path to the next point of the walk; a point the mesh cannot reach is skipped on
// the next frame.
void Pedestrian::PlanLeg(engine::Transform& path) {
    nextPoint_ %= path.childCount();
    const Vector3 goal = path.GetChild(nextPoint_)->position();
    // Advanced before the path is calculated, so an unreachable point is not tried again straight
    // away. It wraps: with four points, 3 is followed by 0.
    nextPoint_ = (nextPoint_ + 1) % path.childCount();
    nextCorner_ = 0;
    auto* world = scene().GetSystem<engine::NavMeshWorld>();
    if (!world || !world->CalculatePath(agent_->nextPosition(), goal, agent_->areaMask, route_)) {
        // An empty route makes WalkMeshRoute plan the following point on its next call.
        route_.ClearCorners();
    }
}

void Pedestrian::WalkMeshRoute(engine::Transform& path) {
    // A loop, because several corners can lie within arriveDistance at once, including one at the
    // body's own position.
    while (nextCorner_ < route_.corners.size() &&
           FlatOffset(transform().position(), route_.corners[nextCorner_]).magnitude() <=
               arriveDistance) {
        ++nextCorner_;
    }
    if (nextCorner_ >= route_.corners.size()) {
        PlanLeg(path);
        // Planning uses up this frame; walking starts on the next, from corner 0.
        return;
    }
    WalkTowards(route_.corners[nextCorner_]);
}

void Pedestrian::OnUpdate() {
    age_ += engine::Time::deltaTime();
    if (down_) {
        return;  // the fall's own timer removes it
    }
    if (ShouldLeave()) {
        Destroy(gameObject());
        return;
    }
    engine::Transform* path = path_.get();
    if (!path || path->childCount() == 0) {
        WalkTowards(transform().position() + transform().forward() * kStraightLook);
    } else if (agent_) {
        WalkMeshRoute(*path);
    } else {
        WalkStraightAlong(*path);
    }
}

void Pedestrian::KnockDown(const Vector3& push) {
    if (down_) {
        return;
    }
    // From here on OnUpdate, OnCollisionBegin and this method return early, so a second hit adds
    // neither another ragdoll nor another timer.
    down_ = true;
    // Without the animator and the agent nothing pins the bones: the bodies fall from the
    // pose it had when struck.
    if (auto* animator = GetComponent<engine::Animator>()) {
        animator->SetEnabled(false);
    }
    if (engine::NavMeshAgent* agent = agent_.get()) {
        agent->SetEnabled(false);
    }
    // The walking capsule would otherwise overlap the ragdoll's own colliders and push against
    // them.
    if (auto* body = GetComponent<engine::CapsuleCollider>()) {
        body->SetEnabled(false);
    }
    const Vector3 start = push + Vector3(0.0f, kThrowLift, 0.0f);
    for (engine::Collider* part :
         engine::Humanoid::AddRagdoll(gameObject(), engine::Humanoid::RagdollMode::Simulated)) {
        if (engine::Rigidbody* body = part->attachedRigidbody()) {
            // Each part starts with the same velocity, so the body leaves as one piece instead of
            // being pulled apart at the joints.
            body->SetVelocity(start);
        }
    }
    Destroy(gameObject(), lieDownFor);
}

void Pedestrian::OnCollisionBegin(const engine::Collision& collision) {
    engine::Rigidbody* striker = collision.rigidbody;
    // Mass and speed must both reach their limits: a heavy car creeping along or a fast but light
    // object knocks nobody down.
    if (down_ || !striker || striker->isKinematic || striker->mass < knockDownMass ||
        collision.relativeVelocity.magnitude() < knockDownSpeed) {
        return;
    }
    // The body had no give of its own: hand the striker back what it had less the share a
    // pedestrian's mass would have taken.
    const Vector3 strikerVelocity = collision.relativeVelocity;
    // A striker nine times as heavy as kBodyMass is given 9/10 of the relative velocity; one of
    // equal mass is given half.
    striker->SetVelocity(strikerVelocity * (striker->mass / (striker->mass + kBodyMass)));
    KnockDown(strikerVelocity);
}

// The first argument is unnamed and unused, so a hit of whatever strength knocks the pedestrian
// down.
void Pedestrian::TakePlayerHit(float, Dravik::HitKind kind, engine::GameObject* attacker) {
    const Vector3 at = transform().position();
    // The default for when there is neither a punching attacker nor a main camera: the blow counts
    // as coming from behind and throws the body forwards.
    Vector3 from = at - transform().forward();
    if (kind == Dravik::HitKind::Punch && attacker) {
        from = attacker->transform().position();
    } else if (const engine::Camera* camera = engine::Camera::main()) {
        from = camera->transform().position();  // the shooter stands by the camera
    }
    // AwayFrom gives a flat unit direction, so the push is 3 metres per second; with the lift of
    // 1.5 that KnockDown adds, the body starts at about 3.35.
    KnockDown(AwayFrom(from, at, -transform().forward()) * kBlowSpeed);
}
