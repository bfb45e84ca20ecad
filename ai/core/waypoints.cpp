/*
 * Describes an agent's patrol settings to the reflection layer and repairs loaded settings so that
 * points and rotations pair up by index. WaypointsValidation settles the loop/randomize conflict
 * first, because the result decides whether an empty route must be given a point. It then fills in
 * unset points and ends in WaypointsRotationValidate, which needs the final number of points. The
 * two inspector flags carry one validation's outcome to the next.
 */
#include "ai/core/waypoints.h"

#include "platform/core/field_codecs.h"

#include <algorithm>

namespace TarvixAISpace {

void Waypoints::Describe(engine::TypeBuilder<Waypoints>& t) {
    t.Field("waypoints", &Waypoints::waypoints)
        .Field("waypointsRotation", &Waypoints::waypointsRotation)
        .Field("timeBeforeTurning", &Waypoints::timeBeforeTurning)
        .Field("turnSpeed", &Waypoints::turnSpeed)
        .Field("loop", &Waypoints::loop)
        .Field("showWaypoints", &Waypoints::showWaypoints)
        .Field("randomize", &Waypoints::randomize)
        .Field("randomizeRadius", &Waypoints::randomizeRadius)
        .Field("showRandomizeRadius", &Waypoints::showRandomizeRadius)
        .Field("useMovementTurning", &Waypoints::useMovementTurning)
        .Field("movementTurningSensitivity", &Waypoints::movementTurningSensitivity)
        .Field("useTurnAnims", &Waypoints::useTurnAnims)
        .Field("rightTurnAnimNormal", &Waypoints::rightTurnAnimNormal)
        .Field("leftTurnAnimNormal", &Waypoints::leftTurnAnimNormal)
        .Field("rightTurnAnimAlert", &Waypoints::rightTurnAnimAlert)
        .Field("leftTurnAnimAlert", &Waypoints::leftTurnAnimAlert)
        .Field("turningAnimT", &Waypoints::turningAnimT)
        .Field("inspectorLoop", &Waypoints::inspectorLoop)
        .Field("inspectorRandomize", &Waypoints::inspectorRandomize);
}

void Waypoints::WaypointsValidation(const engine::Vector3& position) {
    if (loop && randomize) {
        // The switch that was off at the previous validation is the one just turned on.
        const bool keepLoop = !inspectorLoop;
        // If loop was off last time it is kept, so turning it on over randomize wins; if loop was
        // already on, randomize is the newcomer and stays. With both off before, loop wins.
        loop = keepLoop;
        randomize = !keepLoop;
    }
    // Stored after the conflict is settled, so the two memories are not both true when the next
    // call compares against them.
    inspectorLoop = loop;
    inspectorRandomize = randomize;

    if (!randomize) {
        showRandomizeRadius = false;
        if (waypoints.empty()) {
            waypoints.push_back(position);
            waypointsRotation.assign(1, engine::Vector2::zero());
            // Nothing is left to repair: the only point is already the position and its rotation
            // is zero, inside the clamp range.
            return;
        }
    }
    for (engine::Vector3& point : waypoints) {
        // The origin marks an unset point.
        if (point == engine::Vector3::zero()) {
            point = position;
        }
    }
    WaypointsRotationValidate();
}

void Waypoints::WaypointsRotationValidate() {
    // Existing entries keep their place: 3 points with 1 rotation gain two zero entries, while
    // surplus rotations are cut from the end.
    waypointsRotation.resize(waypoints.size(), engine::Vector2::zero());
    for (engine::Vector2& rotation : waypointsRotation) {
        rotation.x = std::clamp(rotation.x, -0.5f, 0.5f);
        rotation.y = std::clamp(rotation.y, -0.5f, 0.5f);
    }
}

}  // namespace TarvixAISpace
