#include "ai/core/ai_helpers.h"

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

std::optional<ReachablePoint> NearestReachablePoint(TarvixAI& agent, const engine::Vector3& goal) {
    if (agent.IsPathReachable(goal, false)) {
        return ReachablePoint{goal, true};
    }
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
    return agent.isPathReachable ? WalkStep::walking : WalkStep::unreachable;
}

}  // namespace TarvixAISpace
