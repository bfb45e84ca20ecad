/*
 * Turns keyboard and controller state into on-screen button events, joystick axes, camera turns
 * and steering presses. OnUpdate handles the bound buttons first, then the joystick, the look and
 * the steering. held_ and letGoKeys_ carry key state between frames, so OnDisable can release the
 * buttons that keys still hold and a later key up is swallowed. steering_ and steer_ remember
 * whether the joystick and a steering button are being driven, which tells the code when to let
 * them go.
 */
#include "player/desktop_controls.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/core/field_codecs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/key_code.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/virtual_joystick.h"
#include "player/target_rotate.h"

namespace {

// The trailing space belongs to the prefix, so cutting it off "gamepad left stick" leaves "left
// stick", a key of GamepadHints.
constexpr const char* kGamepadPrefix = "gamepad ";

// Controller buttons by the short names printed on most pads.
const std::map<std::string, std::string, std::less<>>& GamepadHints() {
    // Built on the first call and shared afterwards. Keys are lower case because KeyHint lowers
    // the name before looking it up.
    static const std::map<std::string, std::string, std::less<>> hints = {
        {"a", "A"},
        {"b", "B"},
        {"x", "X"},
        {"y", "Y"},
        {"back", "Back"},
        {"guide", "Guide"},
        {"start", "Start"},
        {"left stick", "LS"},
        {"right stick", "RS"},
        {"left shoulder", "LB"},
        {"right shoulder", "RB"},
        {"left trigger", "LT"},
        {"right trigger", "RT"},
        {"dpad up", "D-Up"},
        {"dpad down", "D-Down"},
        {"dpad left", "D-Left"},
        {"dpad right", "D-Right"},
    };
    return hints;
}

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        // tolower is undefined for negative values other than EOF, so the char passes through
        // unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// Degrees in (-180, 180] for an Euler angle read back in [0, 360).
float Signed(float degrees) {
    // 350 becomes -10, while 180 stays 180.
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

}  // namespace

void DesktopControls::KeyBinding::Describe(engine::TypeBuilder<KeyBinding>& type) {
    type.Field("key", &KeyBinding::key,
               [](const std::string& name) {
                   return engine::KeyCodeFromName(name) ? std::string()
                                                        : "unknown key name \"" + name + "\"";
               })
        .Field("button", &KeyBinding::button);
}

void DesktopControls::Describe(engine::TypeBuilder<DesktopControls>& type) {
    type.Field("Bindings", &DesktopControls::Bindings)
        .Field("Joystick", &DesktopControls::Joystick)
        .Field("ThumbRange", &DesktopControls::ThumbRange)
        .Field("Look", &DesktopControls::Look)
        .Field("LookSpeed", &DesktopControls::LookSpeed, engine::FieldRange::AtLeast(0.0))
        .Field("ShowKeys", &DesktopControls::ShowKeys)
        .Field("SteerLeft", &DesktopControls::SteerLeft)
        .Field("SteerRight", &DesktopControls::SteerRight);
}

std::string DesktopControls::KeyHint(const std::string& keyName) {
    const std::string lower = Lower(keyName);
    // rfind from position 0 can match only at the start, so this is a plain prefix test.
    if (lower.rfind(kGamepadPrefix, 0) == 0) {
        const auto found = GamepadHints().find(lower.substr(std::string(kGamepadPrefix).size()));
        // A controller button outside the table shows its full name as given.
        return found != GamepadHints().end() ? found->second : keyName;
    }
    std::string hint = lower;
    hint[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(hint[0])));
    return hint;
}

void DesktopControls::OnStart() {
    if (ShowKeys) {
        AddKeyLabels();
    }
}

void DesktopControls::OnUpdate() {
    PressBoundButtons();
    DriveJoystick();
    DriveLook();
    DriveSteering();
}

void DesktopControls::AddKeyLabels() {
    // "W | RT": the button's first keyboard key, then its first controller button.
    struct Hints {
        engine::GameObject* button;
        std::string key, pad;
    };
    // Keeps the buttons in the order they first appear in Bindings.
    std::vector<Hints> buttons;
    for (const KeyBinding& binding : Bindings) {
        engine::GameObject* button = binding.button.get();
        if (!button || binding.key.empty()) {
            continue;
        }
        auto entry = std::find_if(buttons.begin(), buttons.end(),
                                  [&](const Hints& hints) { return hints.button == button; });
        if (entry == buttons.end()) {
            entry = buttons.insert(buttons.end(), Hints{button, {}, {}});
        }
        const bool pad = Lower(binding.key).rfind(kGamepadPrefix, 0) == 0;
        std::string& hint = pad ? entry->pad : entry->key;
        // The first name of each kind wins: "w", "up" and "gamepad right trigger" on one button
        // read "W | RT".
        if (hint.empty()) {
            hint = KeyHint(binding.key);
        }
    }
    for (const Hints& hints : buttons) {
        engine::GameObject& object = scene().CreateObject("KeyHint", &hints.button->transform());
        object.transform().SetLocalPosition(engine::Vector3(0.0f, -4.0f, 0.0f));
        engine::TextLabel& label = object.AddComponent<engine::TextLabel>();
        // The separator appears only between two names, so a button with one kind of key shows
        // that name alone.
        const bool both = !hints.key.empty() && !hints.pad.empty();
        label.text = hints.key + (both ? " | " : "") + hints.pad;
        label.fontSize = 17.0f;
        label.color = engine::Color(0.85f, 0.88f, 0.95f, 0.9f);  // light on the dark round buttons
        // A strip along the button's top edge, clear of its centred name.
        label.anchorMin = engine::Vector2(0.0f, 1.0f);
        label.anchorMax = engine::Vector2(1.0f, 1.0f);
        label.pivot = engine::Vector2(0.5f, 1.0f);
        label.sizeDelta = engine::Vector2(0.0f, 28.0f);
    }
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
        // OnDisable has already released the buttons of a key in letGoKeys_, so its coming up must
        // not click them now.
        const bool up = engine::Input::GetKeyUp(binding.key) && !WasLetGo(binding.key);
        if (!down && !up) {
            continue;
        }
        engine::GameObject& object = *binding.button;
        engine::Button* button = object.GetComponent<engine::Button>();
        if (button && object.activeInHierarchy()) {
            pending.push_back({button, down, up});
            // Recorded before any handler runs, so a handler that disables this component leaves
            // OnDisable a complete list to release.
            Track(binding.key, *button, down, up);
        }
    }
    // Has to follow the loop above, which still needs the list to swallow this frame's key ups. It
    // also has to precede the handlers, or keys that OnDisable adds during them could be dropped
    // at once.
    ForgetLetGoKeys();
    for (const Pending& press : pending) {
        // A key that went down and up within one frame gives press, release and click, in that
        // order.
        if (press.down) {
            press.button->onPress.Invoke();
        }
        if (press.up) {
            press.button->onRelease.Invoke();
            press.button->onClick.Invoke();
        }
    }
}

bool DesktopControls::WasLetGo(const std::string& key) const {
    return std::find(letGoKeys_.begin(), letGoKeys_.end(), key) != letGoKeys_.end();
}

void DesktopControls::ForgetLetGoKeys() {
    // A key stays swallowed until it comes up or goes down again.
    std::erase_if(letGoKeys_, [](const std::string& key) {
        // The last test drops a key that came up while the component was disabled, whose key up
        // was not seen here.
        return engine::Input::GetKeyUp(key) || engine::Input::GetKeyDown(key) ||
               !engine::Input::GetKey(key);
    });
}

// Keeps at most one entry per pair of key and button: the old entry goes first, and a new one is
// added only when the key went down without coming up in the same frame. A key bound to two
// buttons has two entries.
void DesktopControls::Track(const std::string& key, engine::Button& button, bool down, bool up) {
    const auto same = [&](const HeldButton& held) {
        return held.key == key && held.button.get() == &button;
    };
    std::erase_if(held_, same);
    if (down && !up) {
        held_.push_back({key, &button});
    }
}

// Held buttons get their release event but no click, so disabling does not count as a finished
// press. A key holding two buttons still enters letGoKeys_ once.
void DesktopControls::OnDisable() {
    for (const HeldButton& held : held_) {
        engine::Button* button = held.button.get();
        // A button that is gone or hidden gets no release, yet its key is still swallowed below.
        if (button && button->gameObject().activeInHierarchy()) {
            button->onRelease.Invoke();
        }
        if (!WasLetGo(held.key)) {
            letGoKeys_.push_back(held.key);
        }
    }
    held_.clear();
    // SteerButton(0) is null, so nothing is released when the stick holds neither side.
    if (engine::Button* steering = SteerButton(steer_)) {
        steering->onRelease.Invoke();
    }
    steer_ = 0;
    ReleaseJoystick();
}

void DesktopControls::ReleaseJoystick() {
    engine::InputDevices* input = engine::Input::Current();
    engine::GameObject* joystickObject = Joystick.get();
    // When the keys were not driving the joystick, its axes and thumb may belong to a finger and
    // are left alone.
    if (!steering_ || !input || !joystickObject) {
        steering_ = false;
        return;
    }
    // Both the raw and the smoothed value are zeroed, because DriveJoystick does not run while the
    // component is disabled and would leave the last tilt in force.
    input->SetVirtualAxis("Horizontal", 0.0f, 0.0f);
    input->SetVirtualAxis("Vertical", 0.0f, 0.0f);
    const auto* joystick = joystickObject->GetComponent<engine::VirtualJoystick>();
    if (joystick && joystick->thumb) {
        joystick->thumb->SetLocalPosition(engine::Vector3::zero());
    }
    steering_ = false;
}

void DesktopControls::DriveJoystick() {
    engine::GameObject& joystickObject = *Joystick;
    engine::VirtualJoystick* joystick = joystickObject.GetComponent<engine::VirtualJoystick>();
    engine::InputDevices* input = engine::Input::Current();
    // A finger on the joystick owns the axes and the thumb. Clearing steering_ here skips the
    // closing write of zeros, which would wipe out the finger's values.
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
    // steering_ lets one more pass through after the input ends. That pass writes zeros to the
    // axes and centres the thumb, and afterwards the joystick is left alone.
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

void DesktopControls::DriveLook() {
    const float x = engine::Input::GetAxis("Right Stick X");
    const float y = engine::Input::GetAxis("Right Stick Y");
    if (x == 0.0f && y == 0.0f) {
        return;
    }
    // Only while the touch look is on: in a vehicle its cameras own the pivot.
    TargetRotate* look = Look ? Look->GetComponent<TargetRotate>() : nullptr;
    if (!look || !look->isActiveAndEnabled() || !look->Target) {
        return;
    }
    engine::Transform& pivot = look->Target->transform();
    const engine::Vector3 euler = pivot.eulerAngles();
    // At the default 120 degrees per second, full tilt over a 0.02 s frame turns the view 2.4
    // degrees.
    const float step = LookSpeed * engine::Time::deltaTime();
    // Stick up looks up, as dragging up does.
    // A drag may have pitched past the limit: the stick then only brings the view back.
    const float current = Signed(euler.x);
    // At a pitch of 80 the range is [-70, 80], so the stick can only bring the view down from
    // there. At 30 it is the plain [-70, 70].
    const float pitch = std::clamp(current - y * step, std::min(current, -kMaxLookPitch),
                                   std::max(current, kMaxLookPitch));
    pivot.SetRotation(engine::Quaternion::Euler(pitch, euler.y + x * step, euler.z));
}

// Null covers direction 0, an unset handle, a hidden object and one without a Button, so callers
// need a single test.
engine::Button* DesktopControls::SteerButton(int direction) const {
    const engine::Handle<engine::GameObject>& object = direction < 0 ? SteerLeft : SteerRight;
    if (direction == 0 || !object || !object->activeInHierarchy()) {
        return nullptr;
    }
    return object->GetComponent<engine::Button>();
}

void DesktopControls::DriveSteering() {
    const float x = engine::Input::GetAxis("Left Stick X");
    int wanted = x <= -kSteerPress ? -1 : (x >= kSteerPress ? 1 : 0);
    // Multiplying by steer_ measures the tilt towards the held side. Held left at x = -0.4 gives
    // 0.4, which is past 0.35, so the button stays down although a new press needs 0.5. A swing to
    // the other side gives a negative product and lets go at once.
    if (steer_ != 0 && x * static_cast<float>(steer_) >= kSteerRelease) {
        wanted = steer_;
    }
    if (wanted == steer_) {
        return;
    }
    // A hidden button (the player left the vehicle) is let go without its release.
    if (engine::Button* held = SteerButton(steer_)) {
        held->onRelease.Invoke();
    }
    // Stays 0 when the wanted button is hidden or missing, so the press is tried again each frame
    // and lands if the button appears while the stick is still tilted.
    steer_ = 0;
    if (engine::Button* press = SteerButton(wanted)) {
        press->onPress.Invoke();
        steer_ = wanted;
    }
}
