#pragma once
#include "platform/core/component.h"
#include "platform/math/math.h"

namespace TarvixAISpace {

// Added to every ragdoll bone when the agent collects its ragdoll: the bone's local pose at
// that moment, restored when a dead agent is revived.
class TarvixAIRagdollData : public engine::Component {
    SANDBOX_COMPONENT(TarvixAIRagdollData, engine::Component)

  public:
    engine::Vector3 originalPos;     // local metres
    engine::Quaternion originalRot;  // local rotation

    static void Describe(engine::TypeBuilder<TarvixAIRagdollData>& t);
};

}  // namespace TarvixAISpace
