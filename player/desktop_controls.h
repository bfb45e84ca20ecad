#pragma once
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

// Desktop keyboard and controller bindings. Each bound key presses an on-screen button while
// that button is shown: key down raises its press event, key up its release and click events,
// so the control panel's handlers stay the single entry points. The keyboard and controller
// axes "Horizontal" and "Vertical" drive the virtual joystick's axes and thumb while no finger
// holds the joystick. Put it after the joystick and before the player in the scene, so the
// player reads this frame's axes.
class DesktopControls : public engine::Component {
    SANDBOX_COMPONENT(DesktopControls, engine::Component)

  public:
    // One key (by its input name, such as "space" or "e") and the button it presses.
    struct KeyBinding {
        std::string key;
        engine::Handle<engine::GameObject> button;

        static void Describe(engine::TypeBuilder<KeyBinding>& type);
    };

    // ----- scene-set fields
    std::vector<KeyBinding> Bindings;
    engine::Handle<engine::GameObject> Joystick;  // carries the VirtualJoystick
    float ThumbRange = 100.0f;                    // canvas units the thumb moves at full tilt

    static void Describe(engine::TypeBuilder<DesktopControls>& type);

    void OnUpdate() override;

  private:
    void PressBoundButtons();
    void DriveJoystick();

    // ----- run-time state
    bool steering_ = false;  // the keys moved the joystick last frame
};
