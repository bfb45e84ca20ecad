// TarvixAI: walking paths, turning, waypoints and navigation-mesh queries.
#include <algorithm>
#include <cmath>

#include "ai/core/agent_path_prefetch.h"
#include "ai/core/tarvix_ai.h"
#include "platform/animation/animator.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_world.h"
#include "platform/physics/physics.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kFacingDot = 0.97f;      // within about 14 degrees counts as facing
constexpr float kNearlyHere = 0.00001f;  // metres; closer than this counts as at the point
constexpr float kOnMeshRadius = 0.3f;    // metres; ValidateYPoint's on-mesh test

Vector3 UnitTowards(const Vector3& from, const Vector3& to) {
    return (to - from).normalized();
}

}  // namespace

engine::NavMeshWorld* TarvixAI::NavWorld() const {
    // Systems are never removed, so the one found stays; the lookup is a map search by type.
    if (!navWorld) {
        // A lookup that finds nothing leaves navWorld null, so the next call tries again. Callers
        // have to allow for null.
        navWorld = scene().GetSystem<engine::NavMeshWorld>();
    }
    return navWorld;
}

float TarvixAI::AgentRadius() const {
    // This relies on FindReferences leaving navmeshAgent set, since it is dereferenced right
    // after.
    FindReferences();
    return navmeshAgent->radius;
}

float TarvixAI::AgentHeight() const {
    FindReferences();
    return navmeshAgent->height;
}

float TarvixAI::HorizontalDistance(const Vector3& point) const {
    const Vector3 position = transform().position();
    // The point takes the agent's own height, so a difference in level does not count. From (0, 0,
    // 0) to (3, 5, 4) the result is 5.
    return Vector3::Distance(Vector3(point.x, position.y, point.z), position);
}

// ---- Walking.

bool TarvixAI::MoveTo(Vector3 location, float moveSpeed, float turnSpeed,
                      const std::string& animName, float animT, const std::string& dir,
                      float closestPointDistance) {
    const bool front = dir == "front";
    // A repeated request for the goal just walked to, with its corners used up, can finish without
    // another path search. The arrival distance is twice the radius but at least 0.6: a radius of
    // 0.2 gives 0.6, and 0.5 gives 1.0. While attacking a set enemy this shortcut is off, so the
    // path is searched afresh.
    if (front && (!isAttacking || !enemyToAttack) && location == lastCalculatedPath &&
        cornersLeft() == 0) {
        const float radius = AgentRadius();
        const float arrival = radius < 0.3f ? 0.6f : 2.0f * radius;
        if (HorizontalDistance(pathCorner) <= arrival) {
            movedToLocation = false;
            return true;
        }
    }
    // The old corner range is emptied first, so an early return below leaves no range that points
    // into a replaced path.
    nextCorner = 0;
    cornersEnd = 0;
    const bool reachable = IsPathReachable(location, true);
    if (!reachable) {
        if (closestPointDistance <= 0.0f || !front) {
            return false;
        }
        // The first five unreachable calls follow whatever partial path the search left. The sixth
        // resets the counter and looks for a reachable mesh point near the goal; success leaves
        // the path to that point in path, which the code below then walks.
        if (++closestPointElapsed > 5) {
            closestPointElapsed = 0;
            Vector3 nearest;
            if (!ClosestNavMeshPoint(location, closestPointDistance, nearest)) {
                return false;
            }
        }
    }
    if (path.corners.size() < 2) {
        // Nothing ahead to walk to: an unreachable goal stays put instead of heading for a
        // stale corner; a reachable one is where the agent stands.
        if (!reachable || path.corners.empty()) {
            return false;
        }
        pathCorner = path.corners.back();
    }
    // Corner 0 is the start of the path, so walking begins at corner 1. For a path of one corner
    // the range 1 to 1 is empty: GetNextCorner leaves pathCorner as set above and GoToCorner makes
    // its arrival test at once.
    nextCorner = 1;
    cornersEnd = static_cast<uint32_t>(path.corners.size());
    GetNextCorner();
    return GoToCorner(animName, animT, moveSpeed, turnSpeed, dir);
}

bool TarvixAI::GoToCorner(const std::string& anim, float animT, float moveSpeed, float turnSpeed,
                          const std::string& dir) {
    // The floor of 0.3 makes the arrival distance below match the one in MoveTo: twice 0.3 is the
    // same 0.6.
    const float radius = std::max(AgentRadius(), 0.3f);
    bool arrived = false;
    if (cornersLeft() == 0) {
        arrived = HorizontalDistance(pathCorner) <= 2.0f * radius;
    } else if (Vector3::Distance(pathCorner, transform().position()) <= radius &&
               NextCornerInStraightReach()) {
        GetNextCorner();
    }

    if (state != State::attack && state != State::goingToCover && waypoints.useMovementTurning) {
        // Once isturningToCorner is set, calls turn the agent on the spot until TurnTo reports
        // that it faces the corner. The returns in this block give false even when arrived is
        // already true, so arrival is reported after the turn.
        if (isturningToCorner) {
            if (!TurnTo(pathCorner, GetTurnAnim("left"), GetTurnAnim("right"),
                        waypoints.turningAnimT, waypoints.turnSpeed, waypoints.useTurnAnims)) {
                return false;
            }
            isturningToCorner = false;
        }
        const Vector3 towards = UnitTowards(transform().position(), pathCorner);
        // TurnTo finishes at kFacingDot, so a stricter threshold would restart the turn it has
        // just ended. With a sensitivity of 0.99 and a turn ending at 0.975, the unclamped test
        // would turn forever; clamped to 0.97 it lets the agent walk.
        const float threshold = std::clamp(waypoints.movementTurningSensitivity, -1.0f, kFacingDot);
        if (Vector3::Dot(towards, transform().forward()) < threshold) {
            isturningToCorner = true;
            return false;
        }
    }

    RotateTo(pathCorner, turnSpeed);
    animManager.Play(anim, animT, false);
    // Under root motion the clip carries the agent and OnRootMotion applies the position, so
    // calling Move as well would add a second displacement.
    if (useRootMotion) {
        return arrived;
    }
    // dir chooses the body axis to move along, while RotateTo keeps turning the front towards
    // pathCorner. Values other than the three tested here move forward.
    Vector3 direction = transform().forward();
    if (dir == "backwards") {
        direction = -transform().forward();
    } else if (dir == "left") {
        direction = -transform().right();
    } else if (dir == "right") {
        direction = transform().right();
    }
    navmeshAgent->Move(direction * moveSpeed * engine::Time::deltaTime());
    return arrived;
}

bool TarvixAI::NextCornerInStraightReach() const {
    // A near corner is skipped only when the mesh lets the agent walk straight on to the one
    // after it: round the corner of a wall, heading for the far corner would press the agent
    // into the wall and it would walk in place.
    engine::NavMeshWorld* world = NavWorld();
    if (!world || cornersLeft() == 0) {
        return true;
    }
    engine::NavMeshHit hit;
    // The mesh raycast reports true when an edge stops it, hence the negation. nextCorner already
    // indexes the corner after pathCorner, because GetNextCorner advances it after reading.
    return !world->Raycast(transform().position(), path.corners[nextCorner], hit,
                           navmeshAgent->areaMask, navmeshAgent->agentTypeID);
}

void TarvixAI::GetNextCorner() {
    // With none left, pathCorner stays on the final corner, which the arrival tests in MoveTo,
    // GoToCorner and WalkedLastFrame still measure against.
    if (cornersLeft() > 0) {
        pathCorner = path.corners[nextCorner++];
    }
}

// ---- Turning.

void TarvixAI::RotateTo(Vector3 location, float speed) {
    Vector3 flat = location - transform().position();
    flat.y = 0.0f;
    const Vector3 direction = flat.normalized();
    if (direction == Vector3::zero()) {
        // Standing on the point: no direction to turn to.
        return;
    }
    // Dropping x and z leaves rotation about the vertical axis, so the agent stays upright even if
    // its current rotation is tilted.
    auto yawOnly = [](Quaternion q) {
        q.x = 0.0f;
        q.z = 0.0f;
        return q.normalized();
    };
    const Quaternion current = yawOnly(transform().rotation());
    const Quaternion target = yawOnly(Quaternion::LookRotation(direction));
    // The factor is a share of the remaining angle, so the turn slows as it closes in. At 0.02
    // seconds and speed 5 it is 0.1, turning 9 of 90 degrees; the clamp makes large products land
    // on the target instead of passing it.
    const float factor = std::clamp(engine::Time::deltaTime() * speed, 0.0f, 1.0f);
    transform().SetRotation(Quaternion::Slerp(current, target, factor));
}

bool TarvixAI::TurnTo(Vector3 location, const std::string& leftTurnAnim,
                      const std::string& rightTurnAnim, float animT, float turnSpeed,
                      bool playAnims) {
    const Vector3 position = transform().position();
    location.y = position.y;
    const Vector3 offset = location - position;
    const int side = AngleDir(transform().forward(), offset, transform().up());
    // This comes before the dot product because so short an offset gives no usable direction, and
    // the facing test might then never succeed.
    if (offset.magnitude() <= kNearlyHere) {
        // A point the agent stands on is faced already.
        return true;
    }
    if (Vector3::Dot(offset.normalized(), transform().forward()) >= kFacingDot) {
        return true;
    }
    if (playAnims) {
        // A side of 0 here means the point is directly behind, and the left clip is used.
        animManager.Play(side == 1 ? rightTurnAnim : leftTurnAnim, animT, false);
    }
    // A turnSpeed of 0 selects the waypoint setting, which is how WayPointTurning calls this.
    RotateTo(location, turnSpeed == 0.0f ? waypoints.turnSpeed : turnSpeed);
    return false;
}

int TarvixAI::AngleDir(const Vector3& fwd, const Vector3& targetDir, const Vector3& up) const {
    // The cross product points along up when the target is to the right. Facing (0, 0, 1) with the
    // target at (1, 0, 0) it is (0, 1, 0), so the result is 1; straight ahead or behind gives 0.
    const float side = Vector3::Dot(Vector3::Cross(fwd, targetDir), up);
    if (side > 0.0f) {
        return 1;
    }
    return side < 0.0f ? -1 : 0;
}

std::string TarvixAI::GetTurnAnim(const std::string& dir) const {
    const bool right = dir == "right";
    // State::normal has its own pair of clips and the other states share the alert pair. A dir
    // other than "right" is taken as left.
    if (state == State::normal) {
        return right ? waypoints.rightTurnAnimNormal : waypoints.leftTurnAnimNormal;
    }
    return right ? waypoints.rightTurnAnimAlert : waypoints.leftTurnAnimAlert;
}

// ---- Waypoints.

Vector3 TarvixAI::NextWayPoint() {
    const int count = static_cast<int>(waypoints.waypoints.size());
    if (count == 0) {
        // An empty route has nowhere to go: the destination stays.
        return endDestination;
    }
    // With three waypoints, index 2 goes back to 0 when looping and otherwise stays at 2, so a
    // finished route keeps returning its last point.
    if (waypointIndex < count - 1) {
        ++waypointIndex;
    } else if (waypoints.loop) {
        waypointIndex = 0;
    }
    // The clamp covers an index left over from a longer route: 5 with three waypoints and no loop
    // becomes 2.
    waypointIndex = std::clamp(waypointIndex, 0, count - 1);
    endDestination = waypoints.waypoints[waypointIndex];
    return endDestination;
}

bool TarvixAI::CheckWayPointRotation() const {
    if (waypointIndex < 0 ||
        waypointIndex >= static_cast<int>(waypoints.waypointsRotation.size())) {
        return false;
    }
    const engine::Vector2 look = waypoints.waypointsRotation[waypointIndex];
    // A zero vector means this waypoint has no facing of its own, so there is nothing to turn to.
    if (look == engine::Vector2::zero()) {
        return false;
    }
    const Vector3 target = transform().position() + Vector3(look.x, 0.0f, look.y);
    // True means a turn is still needed, the opposite sense to WayPointTurning, which returns true
    // once the agent faces the right way or has no facing to take.
    return Vector3::Dot(UnitTowards(transform().position(), target), transform().forward()) <
           kFacingDot;
}

bool TarvixAI::WayPointTurning() {
    if (waypointIndex < 0 ||
        waypointIndex >= static_cast<int>(waypoints.waypointsRotation.size())) {
        return true;
    }
    const engine::Vector2 look = waypoints.waypointsRotation[waypointIndex];
    if (look == engine::Vector2::zero()) {
        return true;
    }
    // look is a direction in the world's horizontal plane, with its y used as z. Adding it to the
    // position makes the point that TurnTo expects.
    return TurnTo(transform().position() + Vector3(look.x, 0.0f, look.y), GetTurnAnim("left"),
                  GetTurnAnim("right"), waypoints.turningAnimT, 0.0f, true);
}

Vector3 TarvixAI::RandomNavMeshLocation() {
    const Vector3 position = transform().position();
    engine::NavMeshWorld* world = NavWorld();
    if (!navmeshAgent || !world) {
        return position;
    }
    const float radius = waypoints.randomizeRadius;
    const float tooClose = 2.0f * AgentRadius();
    for (int draw = 0; draw < kMaxRandomLocationDraws; ++draw) {
        // Draws centre on startPosition, not on the current position, so repeated calls do not let
        // the agent drift away. Sampling may move a draw by up to radius again: with 10, the
        // result can lie as far as 20 from the start.
        const Vector3 candidate = startPosition + engine::Random::InsideUnitSphere() * radius;
        engine::NavMeshHit hit;
        if (!world->SamplePosition(candidate, hit, radius, engine::NavMeshAreas::MaskOf(0),
                                   navmeshAgent->agentTypeID)) {
            continue;
        }
        const Vector3 flat = Vector3(hit.position.x, position.y, hit.position.z) - position;
        // A point within two radii would count as reached at once. With a radius of 0.5, points up
        // to 1.0 away horizontally are drawn again.
        if (flat.magnitude() <= tooClose) {
            continue;
        }
        endDestination = hit.position;
        return endDestination;
    }
    // Every draw failed or fell under the agent's feet.
    endDestination = position;
    return endDestination;
}

// ---- Navigation-mesh queries.

bool TarvixAI::IsPointOnNavMesh(const Vector3& point, float radius) const {
    engine::NavMeshWorld* world = NavWorld();
    engine::NavMeshHit hit;
    return world && world->SamplePosition(point, hit, radius, engine::NavMeshAreas::kAllAreas);
}

Vector3 TarvixAI::GetSamplePosition(const Vector3& point, float range) const {
    engine::NavMeshWorld* world = NavWorld();
    engine::NavMeshHit hit;
    if (world && world->SamplePosition(point, hit, range, engine::NavMeshAreas::kAllAreas)) {
        return hit.position;
    }
    // A miss yields the zero vector, the value ClosestNavMeshPoint and FindClosestEdge also write
    // when they fail.
    return Vector3::zero();
}

Vector3 TarvixAI::ValidateYPoint(const Vector3& pos) const {
    // A point within 0.3 of the mesh is returned unchanged, not snapped to it; the ground ray is
    // for points farther off.
    if (IsPointOnNavMesh(pos, kOnMeshRadius)) {
        return pos;
    }
    return GroundBelow(pos);
}

// The ground hit straight below, or the point itself over no ground.
Vector3 TarvixAI::GroundBelow(const Vector3& pos) const {
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(pos, Vector3::down(), hit, engine::Physics::kInfinity,
                                 groundLayers)) {
        return hit.point;
    }
    return pos;
}

// ValidateYPoint for a path goal. A walk asks for the same goal every frame: one found on the
// mesh stays on it until the mesh changes, so it is sampled once per goal and mesh.
Vector3 TarvixAI::ValidateGoal(const Vector3& goal) {
    // This needs a world, and IsPathReachable calls it after finding one.
    const uint64_t version = NavWorld()->meshVersion();
    if (goalOnMeshVersion == version && goal == goalOnMesh) {
        return goal;
    }
    if (IsPointOnNavMesh(goal, kOnMeshRadius)) {
        goalOnMesh = goal;
        goalOnMeshVersion = version;
        return goal;
    }
    // An off-mesh goal is not remembered, so it is sampled and dropped to the ground again on each
    // call.
    return GroundBelow(goal);
}

// The batch's path when it searched exactly this one: both ends were on the mesh, so the
// search below would have used them as they are, and the goal is noted as on the mesh as
// ValidateGoal would note it.
bool TarvixAI::TakePrefetchedPath(const engine::NavMeshWorld& world, const Vector3& goal) {
    if (!pathPrefetch) {
        return false;
    }
    const uint64_t version = world.meshVersion();
    const engine::NavMeshPath* found =
        pathPrefetch->Find(prefetchSlot, transform().position(), goal, version);
    if (!found) {
        return false;
    }
    // The corners are copied into the agent's own path, so walking does not depend on how long the
    // batch keeps its result.
    path.corners.assign(found->corners.begin(), found->corners.end());
    path.status = found->status;
    goalOnMesh = goal;
    goalOnMeshVersion = version;
    return true;
}

bool TarvixAI::WalkedLastFrame(int64_t frame) const {
    // The frame must be exactly the previous one: at frame 100 a path asked for at 99 counts, one
    // from 98 does not.
    if (pathAskedFrame != frame - 1 || !lastCalculatedPath.IsFinite()) {
        return false;
    }
    // MoveTo's arrival test, which asks for no path.
    const float radius = AgentRadius();
    // These numbers must stay equal to those in MoveTo. If they differed, this could expect a path
    // request that MoveTo's shortcut skips, or miss one that it makes.
    const float arrival = radius < 0.3f ? 0.6f : 2.0f * radius;
    return cornersLeft() > 0 || HorizontalDistance(pathCorner) > arrival;
}

bool TarvixAI::IsPathReachable(const Vector3& position, bool addAsLastCalcPath) {
    if (position.x == engine::Mathf::Infinity || position.y == engine::Mathf::Infinity ||
        position.z == engine::Mathf::Infinity) {
        return false;
    }
    path.ClearCorners();
    // A prefetched path replaces the search entirely; otherwise both ends are validated and the
    // search runs now.
    if (engine::NavMeshWorld* world = NavWorld(); world && !TakePrefetchedPath(*world, position)) {
        world->CalculatePath(ValidateYPoint(transform().position()), ValidateGoal(position),
                             engine::NavMeshAreas::kAllAreas, path);
    }
    // ClosestNavMeshPoint passes false, so lastCalculatedPath keeps the goal MoveTo was asked for
    // and not the substitute point. MoveTo's shortcut compares against that goal.
    if (addAsLastCalcPath) {
        lastCalculatedPath = position;
        pathAskedFrame = engine::Time::frameCount();
    }
    // A partial path counts as unreachable, yet its corners stay in path, where MoveTo may still
    // follow them.
    isPathReachable = path.status == engine::NavMeshPathStatus::Complete;
    return isPathReachable;
}

bool TarvixAI::ClosestNavMeshPoint(const Vector3& center, float range, Vector3& result) {
    result = Vector3::zero();
    engine::NavMeshWorld* world = NavWorld();
    engine::NavMeshHit hit;
    if (range <= 0.0f || !world ||
        !world->SamplePosition(center, hit, range, engine::NavMeshAreas::kAllAreas)) {
        return false;
    }
    // Being on the mesh is not enough, as the point may lie on a part the agent can't get to. The
    // check also overwrites path and isPathReachable, which MoveTo uses to walk to the point.
    if (!IsPathReachable(hit.position, false)) {
        return false;
    }
    result = hit.position;
    return true;
}

Vector3 TarvixAI::RandomSpherePoint(const Vector3& point, float range, bool divideRange) {
    // A range of -1 or less asks for the default of twice the agent's height: 1.8 gives 3.6.
    if (range <= -1.0f) {
        range = 2.0f * AgentHeight();
    }
    const Vector3 direction = engine::Random::OnUnitSphere();
    // Dropping the direction's y keeps the point level and lets it fall anywhere from 0 to range
    // away. With range 5 and direction (0.6, 0.8, 0), x moves by 3.
    const Vector3 candidate(point.x + range * direction.x, point.y, point.z + range * direction.z);
    // divideRange halves the search distance, not the offset: with range 5 the mesh is searched
    // within 2.5 of the candidate.
    return GetSamplePosition(candidate, divideRange ? range / 2.0f : range);
}

float TarvixAI::CalculateCornersDistanceFrom(const Vector3& beginLocation,
                                             const Vector3& destination) const {
    engine::NavMeshPathStatus status;
    return CalculateCornersDistanceFrom(beginLocation, destination, status);
}

float TarvixAI::CalculateCornersDistanceFrom(const Vector3& beginLocation,
                                             const Vector3& destination,
                                             engine::NavMeshPathStatus& status) const {
    // A local path keeps this query from disturbing the one the agent is walking.
    engine::NavMeshPath fresh;
    if (engine::NavMeshWorld* world = NavWorld()) {
        world->CalculatePath(ValidateYPoint(beginLocation), ValidateYPoint(destination),
                             engine::NavMeshAreas::kAllAreas, fresh);
    }
    status = fresh.status;
    // A single corner has no segment to measure, so the distance from the start to that corner is
    // returned. Otherwise the corners' length counts, and status tells whether they reach the
    // destination.
    if (fresh.corners.size() == 1) {
        return Vector3::Distance(beginLocation, fresh.corners[0]);
    }
    return fresh.Length();
}

bool TarvixAI::FindClosestEdge(const Vector3& point, Vector3& hitPoint) const {
    engine::NavMeshWorld* world = NavWorld();
    engine::NavMeshHit hit;
    if (world && world->FindClosestEdge(point, hit, engine::NavMeshAreas::kAllAreas)) {
        hitPoint = hit.position;
        return true;
    }
    hitPoint = Vector3::zero();
    return false;
}

// ---- Root motion.

void TarvixAI::OnRootMotion() {
    if (!useRootMotion) {
        return;
    }
    engine::Animator* animator = anim.get();
    if (!animator) {
        return;
    }
    const Vector3 root = animator->rootPosition();
    // The animation supplies the horizontal movement and the navigation agent the height, so the
    // body follows the mesh over slopes. Without a navigation agent the animation's own height is
    // used.
    const float height = navmeshAgent ? navmeshAgent->nextPosition().y : root.y;
    transform().SetPosition(Vector3(root.x, height, root.z));
}
