#pragma once
#include <memory>

namespace engine {
class AnimatorController;
}

namespace TarvixAISpace {

// The agents' animator controller: every base-layer state of the humanoid with its clip, and
// no parameter transitions, so states started by name (AnimationManager) stay until the next
// one is started. Built once and registered in engine::AssetLibrary as "Humanoid Agent".
std::shared_ptr<engine::AnimatorController> AgentHumanoidController();

}  // namespace TarvixAISpace
