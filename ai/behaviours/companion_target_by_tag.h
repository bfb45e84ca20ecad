#pragma once
#include <string>

#include "ai/core/tarvix_ai.h"
#include "platform/core/component.h"

namespace TarvixAISpace {

// Gives the agent on its object a companion target found by tag, so templates can follow the
// scene's player: while the agent's `companionTo` is missing (a new scene, a respawned
// player) it looks for the first object tagged `targetTag`, at most once per `searchInterval`.
class CompanionTargetByTag : public engine::Component {
    SANDBOX_COMPONENT(CompanionTargetByTag, engine::Component)

  public:
    std::string targetTag = "Player";
    float searchInterval = 1.0f;  // seconds between searches while no target is set, >= 0

    static void Describe(engine::TypeBuilder<CompanionTargetByTag>& t);

    void OnUpdate() override;

  private:
    engine::Handle<TarvixAI> agent;
    float sinceSearch = -1.0f;  // negative: search in the next frame
};

}  // namespace TarvixAISpace
