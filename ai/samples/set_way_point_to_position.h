#pragma once
#include "ai/core/tarvix_ai.h"
#include "platform/core/component.h"

namespace TarvixAISpace {

// Keeps the first waypoint of the agent's route on this object's position, each frame; an
// agent with an empty route is left alone.
class SetWayPointToPosition : public engine::Component {
    SANDBOX_COMPONENT(SetWayPointToPosition, engine::Component)

  public:
    engine::Handle<TarvixAI> tarvix;  // the agent on the same object

    static void Describe(engine::TypeBuilder<SetWayPointToPosition>& t);

    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace TarvixAISpace
