/*
 * Turns the raw results of path queries, walks and clip lookups into answers a caller can't
 * misread, such as an empty optional instead of a length of 0. The path tests are layered: a path
 * must be complete before its length is compared, and a point must be found before its path is
 * asked for. NearestReachablePoint and WalkTo read fields of the agent right after calling it, so
 * that order has to stay.
 */
#include "ai/core/ai_helpers.h"

#include <cmath>

namespace TarvixAISpace {

bool PointFound(const engine::Vector3& point) {
    return point != engine::Vector3::zero();
}

std::optional<float> CompletePathLength(const TarvixAI& agent, const engine::Vector3& begin,
                                        const engine::Vector3& destination) {
    engine::NavMeshPathStatus status = engine::NavMeshPathStatus::Invalid;
    const float length = agent.CalculateCornersDistanceFrom(begin, destination, status);
    if (status != engine::NavMeshPathStatus::Complete) {
        return std::nullopt;
    }
    return length;
}

bool CompletePathWithin(const TarvixAI& agent, const engine::Vector3& begin,
                        const engine::Vector3& destination, float maxLength) {
    const std::optional<float> length = CompletePathLength(agent, begin, destination);
    return length && *length <= maxLength;
}

bool FoundPointWithinPath(const TarvixAI& agent, const engine::Vector3& begin,
                          const engine::Vector3& point, float maxLength) {
    return PointFound(point) && CompletePathWithin(agent, begin, point, maxLength);
}

std::optional<ReachablePoint> NearestReachablePoint(TarvixAI& agent, const engine::Vector3& goal) {
    if (agent.IsPathReachable(goal, false)) {
        return ReachablePoint{goal, true};
    }
    // The path is read after IsPathReachable has run, and back() needs at least one corner.
    if (agent.path.status == engine::NavMeshPathStatus::Partial && !agent.path.corners.empty()) {
        return ReachablePoint{agent.path.corners.back(), false};
    }
    return std::nullopt;
}

WalkStep WalkTo(TarvixAI& agent, const engine::Vector3& location, float moveSpeed, float turnSpeed,
                const std::string& animName, float animT, const std::string& dir,
                float closestPointDistance) {
    if (agent.MoveTo(location, moveSpeed, turnSpeed, animName, animT, dir, closestPointDistance)) {
        return WalkStep::arrived;
    }
    // MoveTo gives false both while walking and when no path leads there; isPathReachable, read
    // after the call, tells the two apart.
    return agent.isPathReachable ? WalkStep::walking : WalkStep::unreachable;
}

engine::Quaternion UprightFromToRotation(const engine::Vector3& from, const engine::Vector3& to) {
    constexpr float kLevel = 1e-4f;  // vertical part below which a unit direction is horizontal
    const engine::Vector3 a = from.normalized();
    const engine::Vector3 b = to.normalized();
    const bool opposite =
        PointFound(a) && PointFound(b) && engine::Vector3::Dot(a, b) < -1.0f + 1e-6f;
    // Opposite directions fix no single turning axis: from (0, 0, 1) to (0, 0, -1) a half turn
    // about x fits as well, but would put the body on its head.
    if (opposite && std::fabs(a.y) < kLevel && std::fabs(b.y) < kLevel) {
        return engine::Quaternion::AngleAxis(180.0f, engine::Vector3::up());
    }
    return engine::Quaternion::FromToRotation(from, to);
}

bool PlayWantedAudio(TarvixAI& agent, bool wanted, AudioScriptable::AudioType kind) {
    // Testing `wanted` first spares callers that want no sound the check's warning; the check must
    // come before audioScriptable is used.
    if (!wanted || agent.IsAudioScriptableEmpty()) {
        return false;
    }
    return agent.PlayAudio(agent.audioScriptable->GetAudio(kind));
}

}  // namespace TarvixAISpace
