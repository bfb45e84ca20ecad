#pragma once
#include <vector>

#include "platform/core/field_names.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace TarvixAISpace {

// An agent's patrol route and turning settings (held inline by TarvixAI). Points are world
// metres; turn rates multiply the frame time in the rotation blend.
struct Waypoints {
    // Scene-set fields.
    std::vector<engine::Vector3> waypoints;  // patrol points, world metres
    // Per waypoint a look offset (x, z) from the agent, each component in [-0.5, 0.5];
    // (0, 0) means no turn at that waypoint.
    std::vector<engine::Vector2> waypointsRotation;
    float timeBeforeTurning = 0.2f;  // seconds standing at a waypoint before turning, >= 0
    float turnSpeed = 2.0f;          // default turn rate of TurnTo
    bool loop = false;               // after the last waypoint start again at the first
    bool showWaypoints = true;       // editor drawing only
    bool randomize = true;           // patrol random points around the start position
    float randomizeRadius = 20.0f;   // metres, radius of those random points
    bool showRandomizeRadius = false;
    bool useMovementTurning = false;          // turn in place before walking to a corner far aside
    float movementTurningSensitivity = 0.5f;  // dot threshold, clamped to [-1, 0.97] when used
    bool useTurnAnims = false;                // play turn animations while turning to a corner
    std::string rightTurnAnimNormal;
    std::string leftTurnAnimNormal;
    std::string rightTurnAnimAlert;
    std::string leftTurnAnimAlert;
    float turningAnimT = 0.25f;       // cross-fade seconds of the turn animations
    bool inspectorLoop = false;       // validation memory of `loop`
    bool inspectorRandomize = false;  // validation memory of `randomize`

    static void Describe(engine::TypeBuilder<Waypoints>& t);

    // Load-time validation: `loop` and `randomize` exclusive (the newly switched one wins),
    // an empty route gets `position` as its only point, zero points become `position`, and
    // one rotation per waypoint.
    void WaypointsValidation(const engine::Vector3& position);
    // Rebuilds the rotation list with exactly one entry per waypoint, clamped to [-0.5, 0.5].
    void WaypointsRotationValidate();
};

}  // namespace TarvixAISpace
