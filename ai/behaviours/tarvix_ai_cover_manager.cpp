/*
 * Answers whether a cover is held by another agent and measures an object's height from its
 * collider.
 */
#include "ai/behaviours/tarvix_ai_cover_manager.h"

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace TarvixAISpace {

void TarvixAICoverManager::Describe(engine::TypeBuilder<TarvixAICoverManager>& t) {
    t.Field("occupiedBy", &TarvixAICoverManager::occupiedBy);
}

bool TarvixAICoverManager::OccupiedByOther(const engine::Transform& agent) const {
    const engine::Transform* holder = occupiedBy.get();
    // Compares addresses, so an agent's own hold does not count against it and an empty handle
    // means free.
    return holder && holder != &agent;
}

void TarvixAIGetCoverHeight::Describe(engine::TypeBuilder<TarvixAIGetCoverHeight>& t) {
    t.Field("heightOfObject", &TarvixAIGetCoverHeight::heightOfObject);
    t.Operation("GetHeight", &TarvixAIGetCoverHeight::GetHeight);
}

void TarvixAIGetCoverHeight::GetHeight() {
    const engine::Collider* collider = GetComponent<engine::Collider>();
    // Extents are half sizes: extents.y of 0.6 gives 1.2 metres.
    heightOfObject = collider ? 2.0f * collider->bounds().extents.y : -1.0f;
}

}  // namespace TarvixAISpace
