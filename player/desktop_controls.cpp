#include "player/desktop_controls.h"

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/virtual_joystick.h"

void DesktopControls::KeyBinding::Describe(engine::TypeBuilder<KeyBinding>& type) {
    type.Field("key", &KeyBinding::key).Field("button", &KeyBinding::button);
}

void DesktopControls::Describe(engine::TypeBuilder<DesktopControls>& type) {
    type.Field("Bindings", &DesktopControls::Bindings)
        .Field("Joystick", &DesktopControls::Joystick)
        .Field("ThumbRange", &DesktopControls::ThumbRange);
}

void DesktopControls::OnUpdate() {
    PressBoundButtons();
    DriveJoystick();
}

void DesktopControls::PressBoundButtons() {
    // Buttons are chosen as shown at the frame's start: a handler that shows another button
    // bound to the same key (enter, then leave) must not press that one too.
    struct Pending {
        engine::Handle<engine::Button> button;
        bool down, up;
    };
    std::vector<Pending> pending;
    for (const KeyBinding& binding : Bindings) {
        const bool down = engine::Input::GetKeyDown(binding.key);
        const bool up = engine::Input::GetKeyUp(binding.key);
        if (!down && !up) {
            continue;
        }
        engine::GameObject& object = *binding.button;
        engine::Button* button = object.GetComponent<engine::Button>();
        if (button && object.activeInHierarchy()) {
            pending.push_back({button, down, up});
        }
    }
    for (const Pending& press : pending) {
        if (press.down) {
            press.button->onPress.Invoke();
        }
        if (press.up) {
            press.button->onRelease.Invoke();
            press.button->onClick.Invoke();
        }
    }
}

void DesktopControls::DriveJoystick() {
    engine::GameObject& joystickObject = *Joystick;
    engine::VirtualJoystick* joystick = joystickObject.GetComponent<engine::VirtualJoystick>();
    engine::InputSystem* input = engine::Input::Current();
    if (!joystick || !input || !joystickObject.activeInHierarchy() || joystick->tracking()) {
        steering_ = false;
        return;
    }
    const float horizontal = engine::Input::GetAxis("Horizontal");
    const float vertical = engine::Input::GetAxis("Vertical");
    const float rawHorizontal = engine::Input::GetAxisRaw("Horizontal");
    const float rawVertical = engine::Input::GetAxisRaw("Vertical");
    const bool moving =
        horizontal != 0.0f || vertical != 0.0f || rawHorizontal != 0.0f || rawVertical != 0.0f;
    if (!moving && !steering_) {
        return;
    }
    input->SetVirtualAxis("Horizontal", rawHorizontal, horizontal);
    input->SetVirtualAxis("Vertical", rawVertical, vertical);
    // The control panel reads the joystick angle from the thumb.
    if (joystick->thumb) {
        joystick->thumb->SetLocalPosition(
            engine::Vector3(horizontal * ThumbRange, vertical * ThumbRange, 0.0f));
    }
    steering_ = moving;
}
