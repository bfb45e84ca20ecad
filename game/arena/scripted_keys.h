#pragma once
#include <vector>

#include "platform/input/key_code.h"
#include "platform/math/math.h"

namespace engine {
class Scene;
}

namespace game {

// The keys a scripted player holds down on the scene's input, as a person at the keyboard
// would: held until let go, or tapped (down this frame, up at the next ReleaseTapped).
class ScriptedKeys {
  public:
    void Hold(engine::KeyCode key, bool held);
    void Tap(engine::KeyCode key);
    // Call once at the start of each frame: lets go of last frame's taps.
    void ReleaseTapped();
    void ReleaseAll();
    bool Held(engine::KeyCode key) const;

  private:
    std::vector<engine::KeyCode> held_;
    std::vector<engine::KeyCode> tapped_;
};

// Turns the "CameraFollow" rig, as a drag of the touch look would, until its camera looks at
// `point`; the walk keys then lead there.
void TurnCameraRigTowards(engine::Scene& scene, const engine::Vector3& point);

}  // namespace game
