#pragma once
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace engine {
class Button;
}

// Desktop keyboard and controller bindings. Each bound key presses an on-screen button while
// that button is shown: key down raises its press event, key up its release and click events,
// so the control panel's handlers stay the single entry points. The keyboard and controller
// axes "Horizontal" and "Vertical" drive the virtual joystick's axes and thumb while no finger
// holds the joystick, and the controller's right stick turns the camera pivot of the touch
// look while that look is on. At start each bound button gets a small label naming its keys.
// Put it after the joystick and before the player in the scene, so the player reads this
// frame's axes. Disabled (as the pause menu does), it lets go of every button, joystick axis and
// steering button its keys hold, and a key let go meanwhile does not click its button later.
class DesktopControls : public engine::Component {
    SANDBOX_COMPONENT(DesktopControls, engine::Component)

  public:
    // One key (by its input name, such as "space", "e" or "gamepad a") and the button it
    // presses.
    struct KeyBinding {
        std::string key;
        engine::Handle<engine::GameObject> button;

        static void Describe(engine::TypeBuilder<KeyBinding>& type);
    };

    // ----- scene-set fields
    std::vector<KeyBinding> Bindings;
    engine::Handle<engine::GameObject> Joystick;  // carries the VirtualJoystick
    float ThumbRange = 100.0f;                    // canvas units the thumb moves at full tilt
    engine::Handle<engine::GameObject> Look;      // carries the TargetRotate of the touch look
    float LookSpeed = 120.0f;                     // degrees per second at full tilt, >= 0
    bool ShowKeys = true;                         // label each bound button with its keys
    // Steering buttons the controller's left stick holds down while they are shown.
    engine::Handle<engine::GameObject> SteerLeft;
    engine::Handle<engine::GameObject> SteerRight;

    // The right stick does not pitch the view further up or down than this, in degrees.
    static constexpr float kMaxLookPitch = 70.0f;
    // The left stick holds a steering button past this tilt, and lets go below the lower one.
    static constexpr float kSteerPress = 0.5f;
    static constexpr float kSteerRelease = 0.35f;

    static void Describe(engine::TypeBuilder<DesktopControls>& type);

    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

    // The short name a key label shows for a key: "Space", "W", "Up", "A", "RT", "D-Left".
    static std::string KeyHint(const std::string& keyName);

  private:
    void AddKeyLabels();
    void PressBoundButtons();
    bool WasLetGo(const std::string& key) const;
    void ForgetLetGoKeys();
    void Track(const std::string& key, engine::Button& button, bool down, bool up);
    void ReleaseJoystick();
    void DriveJoystick();
    void DriveLook();
    void DriveSteering();
    engine::Button* SteerButton(int direction) const;

    // ----- run-time state
    struct HeldButton {
        std::string key;
        engine::Handle<engine::Button> button;
    };
    std::vector<HeldButton> held_;        // pressed by a key that has not come up yet
    std::vector<std::string> letGoKeys_;  // their buttons were let go while disabled
    bool steering_ = false;               // the keys moved the joystick last frame
    int steer_ = 0;                       // -1, 0 or +1: the steering button the left stick holds
};
