/*
 * Builds the agents' controller by copying the states of the humanoid's first layer into a fresh
 * one, then hands out the same shared instance on each call.
 */
#include "ai/core/agent_animator_controller.h"

#include "content/humanoid_animation.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/assets.h"

namespace TarvixAISpace {

std::shared_ptr<engine::AnimatorController> AgentHumanoidController() {
    static const std::shared_ptr<engine::AnimatorController> controller = [] {
        auto built = std::make_shared<engine::AnimatorController>("Humanoid Agent");
        const int base = built->AddLayer("Base");
        const auto humanoid = content::HumanoidAnimation::Controller();
        for (const engine::AnimatorState& state : humanoid->layers().at(0).states) {
            // Just name, clip, speed and loop are carried over, which leaves the source's
            // transitions behind.
            built->AddState(base, state.name, state.clip, state.speed).loop = state.loop;
        }
        built->SetDefaultState(base, "Idle");
        return built;
    }();
    // Outside the static initialiser, so registration is repeated on each call.
    engine::AssetLibrary<engine::AnimatorController>::Add("Humanoid Agent", controller);
    return controller;
}

}  // namespace TarvixAISpace
