/*
 * Registers the bone's saved local position and rotation with the engine's type builder under
 * fixed field names.
 */
#include "ai/core/tarvix_ai_ragdoll_data.h"

#include "platform/core/field_codecs.h"

namespace TarvixAISpace {

void TarvixAIRagdollData::Describe(engine::TypeBuilder<TarvixAIRagdollData>& t) {
    t.Field("originalPos", &TarvixAIRagdollData::originalPos)
        .Field("originalRot", &TarvixAIRagdollData::originalRot);
}

}  // namespace TarvixAISpace
