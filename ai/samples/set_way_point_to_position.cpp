/*
 * Ties the start of a patrol route to this object by overwriting waypoint 0 on every update.
 */
#include "ai/samples/set_way_point_to_position.h"

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"

namespace TarvixAISpace {

void SetWayPointToPosition::Describe(engine::TypeBuilder<SetWayPointToPosition>& t) {
    t.Field("tarvix", &SetWayPointToPosition::tarvix);
}

void SetWayPointToPosition::OnStart() {
    // An agent assigned beforehand is kept; the lookup only fills an empty handle.
    if (!tarvix) {
        tarvix = GetComponent<TarvixAI>();
    }
}

void SetWayPointToPosition::OnUpdate() {
    if (!tarvix || tarvix->waypoints.waypoints.empty()) {
        return;
    }
    tarvix->waypoints.waypoints[0] = transform().position();
}

}  // namespace TarvixAISpace
