#pragma once
#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/transform.h"

namespace TarvixAISpace {

// The occupation marker of a cover object, added by the first agent that chooses the cover and
// kept on it for good. `occupiedBy` names the agent that holds the cover; none (or a destroyed
// agent) means the cover is free. Only agents' per-frame updates read and write it.
class TarvixAICoverManager : public engine::Component {
    SANDBOX_COMPONENT(TarvixAICoverManager, engine::Component)

  public:
    engine::Handle<engine::Transform> occupiedBy;

    static void Describe(engine::TypeBuilder<TarvixAICoverManager>& t);

    // Whether an agent other than `agent` holds the cover.
    bool OccupiedByOther(const engine::Transform& agent) const;
};

// A tool for scene authors: measures the height of the object it sits on.
class TarvixAIGetCoverHeight : public engine::Component {
    SANDBOX_COMPONENT(TarvixAIGetCoverHeight, engine::Component)

  public:
    float heightOfObject = 0.0f;  // metres; -1 when the object has no collider

    static void Describe(engine::TypeBuilder<TarvixAIGetCoverHeight>& t);

    // heightOfObject <- the height of the object's collider bounds (2 x extents.y), or -1.
    void GetHeight();
};

}  // namespace TarvixAISpace
