#pragma once
#include "platform/core/core.h"

namespace engine {
class Animator;
}

// Receives the animation events of the player character: the end of a punch (ControlIt),
// the moment the player is seated in a car (CarControl: the follow camera takes over and the
// driving panel shows) and the moment the player has left it (CarUnControl: walking, the
// walking camera and the walking panel come back). Nothing in code calls these.
class AnimationControl : public engine::Component {
    SANDBOX_COMPONENT(AnimationControl, engine::Component)

  public:
    // Scene-set fields (all required).
    engine::Handle<engine::Animator> PLayerAnimator;  // the player's (punch bools)
    engine::Handle<engine::GameObject> Player;        // player root
    engine::Handle<engine::GameObject> Target;        // camera rig root with CameraFollow
    engine::Handle<engine::GameObject> Camera;        // game camera under the rig
    engine::Handle<engine::GameObject> CarUI;         // driving button panel
    engine::Handle<engine::GameObject> PlayerUI;      // walking button panel

    // Camera local position behind the walking player, metres.
    static constexpr engine::Vector3 kWalkingCameraPosition{0.0f, 1.21f, -3.7f};

    static void Describe(engine::TypeBuilder<AnimationControl>& t);

    void ControlIt();
    void CarControl();
    void CarUnControl();

  private:
    void ZeroCameraUnderRig();
};
