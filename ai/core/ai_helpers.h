#pragma once
#include <optional>
#include <string>

#include "ai/core/tarvix_ai.h"
#include "platform/math/math.h"

// Guards for the dangers that recur across the state behaviours: the zero vector that random
// and sampling queries return for "no point", the length 0 of a failed path, a walk towards a
// goal no path reaches, and a search draw that could repeat for ever.
namespace TarvixAISpace {

// True when a point returned by a random or sampling query is a real point: not the zero
// vector (squared length below 1e-10) that those queries return for "none".
bool PointFound(const engine::Vector3& point);

// The length over the mesh, metres, of the path from `begin` to `destination`; none unless the
// path is complete (a failed path's length of 0 must never count as "short").
std::optional<float> CompletePathLength(const TarvixAI& agent, const engine::Vector3& begin,
                                        const engine::Vector3& destination);
// True only for a complete path no longer than `maxLength` metres.
bool CompletePathWithin(const TarvixAI& agent, const engine::Vector3& begin,
                        const engine::Vector3& destination, float maxLength);
// True for a found point (not the zero vector) that a complete path from `begin` no longer
// than `maxLength` metres reaches: the test for random points drawn near a spot.
bool FoundPointWithinPath(const TarvixAI& agent, const engine::Vector3& begin,
                          const engine::Vector3& point, float maxLength);

// Where the agent can walk towards `goal`: the goal itself when a complete path reaches it
// (`complete`), else the end of the partial path, the reachable point nearest the goal; none
// without any path.
struct ReachablePoint {
    engine::Vector3 point;
    bool complete = false;
};
std::optional<ReachablePoint> NearestReachablePoint(TarvixAI& agent, const engine::Vector3& goal);

enum class WalkStep { walking, arrived, unreachable };
// One frame of the agent's MoveTo towards `location` (same arguments): arrived, still
// walking, or given up because no path reaches the location.
WalkStep WalkTo(TarvixAI& agent, const engine::Vector3& location, float moveSpeed, float turnSpeed,
                const std::string& animName, float animT, const std::string& dir,
                float closestPointDistance);

// Plays a clip of `kind` from the agent's audio settings when `wanted` and it has them (the
// check warns, as every sound step's does, when it has none); whether a clip plays.
bool PlayWantedAudio(TarvixAI& agent, bool wanted, AudioScriptable::AudioType kind);

// The rotation that turns direction `from` onto `to`. Opposite horizontal directions turn half
// a turn about world up, so an upright body is never flipped over.
engine::Quaternion UprightFromToRotation(const engine::Vector3& from, const engine::Vector3& to);

// Draws made for one search point before the search ends.
constexpr int kMaxSearchPointDraws = 10;
// Calls `draw` (returning a point, or the zero vector for none) until it finds a point, at
// most kMaxSearchPointDraws times; none means the search should end.
template <class Draw>
std::optional<engine::Vector3> DrawSearchPoint(Draw&& draw) {
    for (int attempt = 0; attempt < kMaxSearchPointDraws; ++attempt) {
        const engine::Vector3 point = draw();
        if (PointFound(point)) {
            return point;
        }
    }
    return std::nullopt;
}

}  // namespace TarvixAISpace
