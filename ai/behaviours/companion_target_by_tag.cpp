/*
 * Fills an agent's empty `companionTo` with the transform of an object found by tag, pacing the
 * scene lookups with `sinceSearch`.
 */
#include "ai/behaviours/companion_target_by_tag.h"

#include "platform/core/field_codecs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace TarvixAISpace {

void CompanionTargetByTag::Describe(engine::TypeBuilder<CompanionTargetByTag>& t) {
    t.Field("targetTag", &CompanionTargetByTag::targetTag)
        .Field("searchInterval", &CompanionTargetByTag::searchInterval);
}

void CompanionTargetByTag::OnUpdate() {
    if (!agent) {
        agent = GetComponent<TarvixAI>();
    }
    if (!agent || agent->companionTo) {
        // The negative value bypasses the interval test below, so losing the companion leads to a
        // lookup straight away instead of after a wait.
        sinceSearch = -1.0f;
        return;
    }
    if (sinceSearch >= 0.0f && sinceSearch < searchInterval) {
        sinceSearch += engine::Time::deltaTime();
        return;
    }
    sinceSearch = 0.0f;
    if (engine::GameObject* target = scene().FindWithTag(targetTag)) {
        agent->companionTo = &target->transform();
    }
}

}  // namespace TarvixAISpace
