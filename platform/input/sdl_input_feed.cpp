/*
 * Converts one SDL event at a time into calls on an InputDevices object. Feed switches on the
 * event type, maps SDL's codes to the engine's through the small helpers, and flips positions so
 * that y grows upwards. Controller axes take a longer path: FeedAxis keeps the last stick values,
 * because SDL reports one axis per event, and FeedTrigger turns analogue trigger travel into key
 * presses and releases. That remembered state lives in Controllers, together with the open
 * controller handles, and lasts as long as the feed.
 */
#include "platform/input/sdl_input_feed.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Letters, 1 to 9 and F1 to F12 are consecutive in SDL, so they map by offset: SDL_SCANCODE_C is 2
// past A and becomes KeyCode::A + 2. This needs the same order in KeyCode. Scancodes name physical
// key positions, so the result does not follow the user's keyboard layout.
KeyCode FromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code - SDL_SCANCODE_A));
    }
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (code - SDL_SCANCODE_1));
    }
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (code - SDL_SCANCODE_F1));
    }
    // SDL places 0 after 9, while KeyCode has Alpha0 first, so 0 cannot join the digit range above
    // and is matched here.
    switch (code) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_MINUS:
            return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS:
            return KeyCode::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDL_SCANCODE_BACKSLASH:
            return KeyCode::Backslash;
        case SDL_SCANCODE_SEMICOLON:
            return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return KeyCode::Quote;
        case SDL_SCANCODE_COMMA:
            return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD:
            return KeyCode::Period;
        case SDL_SCANCODE_SLASH:
            return KeyCode::Slash;
        case SDL_SCANCODE_GRAVE:
            return KeyCode::BackQuote;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_DELETE:
            return KeyCode::Delete;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

// Returns false and leaves `button` untouched for other buttons, such as the side ones, so the
// caller must test the result before reading it.
bool MouseButtonOf(Uint8 sdlButton, MouseButton& button) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            button = MouseButton::Left;
            return true;
        case SDL_BUTTON_RIGHT:
            button = MouseButton::Right;
            return true;
        case SDL_BUTTON_MIDDLE:
            button = MouseButton::Middle;
            return true;
        default:
            return false;
    }
}

float StickValue(Sint16 raw) {
    // Sint16 reaches one step further down than up: -32768 / 32767 is slightly below -1, and the
    // clamp brings it back to -1.
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

// SDL's named controller buttons; None for those we do not read.
KeyCode FromControllerButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::GamepadA;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::GamepadB;
        case SDL_CONTROLLER_BUTTON_X:
            return KeyCode::GamepadX;
        case SDL_CONTROLLER_BUTTON_Y:
            return KeyCode::GamepadY;
        case SDL_CONTROLLER_BUTTON_BACK:
            return KeyCode::GamepadBack;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return KeyCode::GamepadGuide;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::GamepadStart;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return KeyCode::GamepadLeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return KeyCode::GamepadRightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return KeyCode::GamepadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return KeyCode::GamepadRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::GamepadDpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::GamepadDpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::GamepadDpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::GamepadDpadRight;
        default:
            return KeyCode::None;
    }
}

// A trigger is pressed past this share of its travel and released below the lower one, so
// a finger resting near the threshold does not press it on and off.
constexpr float kTriggerPress = 0.5f;
constexpr float kTriggerRelease = 0.4f;

}  // namespace

// State kept between events. The vector owns the SDL handles, and the destructor closes them, so
// the feed has to be destroyed before SDL's controller subsystem shuts down.
struct SdlInputFeed::Controllers {
    std::vector<SDL_GameController*> open;
    float stickX = 0.0f, stickY = 0.0f;
    float rightX = 0.0f, rightY = 0.0f;
    // Whether each trigger currently counts as held; FeedTrigger needs this to tell a new press
    // from one already reported.
    bool leftTrigger = false, rightTrigger = false;
    ~Controllers() {
        for (SDL_GameController* controller : open) {
            SDL_GameControllerClose(controller);
        }
    }
};

SdlInputFeed::SdlInputFeed() : controllers_(std::make_unique<Controllers>()) {}
// Defined here rather than in the header because unique_ptr needs the complete Controllers type to
// delete it.
SdlInputFeed::~SdlInputFeed() = default;

void SdlInputFeed::Feed(InputDevices& input, const void* sdlEvent, int windowWidth,
                        int windowHeight) {
    // The event is dereferenced without a check, so the pointer must be non-null and point at a
    // real SDL_Event.
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    // Set before the switch, so the size is current by the time a position from this event is
    // passed on.
    input.SetScreenSize(windowWidth, windowHeight);
    const float height = static_cast<float>(windowHeight);
    // Left uninitialised; it is read only after MouseButtonOf has returned true and filled it.
    MouseButton button;
    switch (event.type) {
        case SDL_KEYDOWN:
            // SDL sends further key-down events while a key is held; dropping the repeats leaves
            // one PressKey per physical press.
            if (!event.key.repeat) {
                input.PressKey(FromScancode(event.key.keysym.scancode));
            }
            break;
        case SDL_KEYUP:
            input.ReleaseKey(FromScancode(event.key.keysym.scancode));
            break;
        case SDL_MOUSEMOTION:
            // SDL can also report touches as mouse events marked with this id. Fingers are handled
            // by their own cases below, so letting these through would count a touch twice.
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                // SDL counts y from the top: in a window 600 high, y = 150 becomes 450.
                input.MoveMouse(Vector2(static_cast<float>(event.motion.x),
                                        height - static_cast<float>(event.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID &&
                MouseButtonOf(event.button.button, button)) {
                // Moves the pointer first, so the press or release takes effect at the place of
                // the click even if no motion event came before it.
                input.MoveMouse(Vector2(static_cast<float>(event.button.x),
                                        height - static_cast<float>(event.button.y)));
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    input.PressMouseButton(button);
                } else {
                    input.ReleaseMouseButton(button);
                }
            }
            break;
        case SDL_MOUSEWHEEL:
            // Only vertical scrolling is passed on; the horizontal amount in event.wheel.x is not
            // used.
            input.ScrollMouse(static_cast<float>(event.wheel.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions arrive as fractions of the window: (0.25, 0.25) in an 800 by 600
            // window becomes (200, 450) after the y flip.
            const Vector2 position(event.tfinger.x * static_cast<float>(windowWidth),
                                   height - event.tfinger.y * height);
            // Finger ids count per touch device: two devices may both have a finger 0.
            const long long id = static_cast<long long>(event.tfinger.fingerId) * 64 +
                                 static_cast<long long>(event.tfinger.touchId & 63);
            // The id is computed the same way for all three events, so moves and the end find the
            // touch that began. Finger 2 on touch device 5 gives 2 * 64 + 5 = 133.
            if (event.type == SDL_FINGERDOWN) {
                input.BeginTouch(id, position);
            } else if (event.type == SDL_FINGERMOTION) {
                input.MoveTouch(id, position);
            } else {
                input.EndTouch(id);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index, the form SDL_GameControllerOpen expects.
            // SDL reports axes and buttons only for opened controllers; a failed open returns null
            // and is not stored.
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                controllers_->open.push_back(controller);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            // Triggers share this path: SDL reports them from 0 to 32767, so StickValue gives 0 to
            // 1.
            FeedAxis(input, event.caxis.axis, StickValue(event.caxis.value));
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            input.PressKey(FromControllerButton(event.cbutton.button));
            break;
        case SDL_CONTROLLERBUTTONUP:
            input.ReleaseKey(FromControllerButton(event.cbutton.button));
            break;
        default:
            break;
    }
}

void SdlInputFeed::FeedAxis(InputDevices& input, int axis, float value) {
    // Each stick event updates one stored coordinate and then sends both. If x was last 0.5 and a
    // y event arrives, the stick is set to 0.5 and the new y, rather than losing x.
    Controllers& c = *controllers_;
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            c.stickX = value;
            input.SetControllerStick(c.stickX, c.stickY);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            c.stickY = -value;  // SDL's y points down
            input.SetControllerStick(c.stickX, c.stickY);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            c.rightX = value;
            input.SetControllerRightStick(c.rightX, c.rightY);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            c.rightY = -value;
            input.SetControllerRightStick(c.rightX, c.rightY);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            // The held flag is passed by reference, so FeedTrigger updates the stored state and
            // left and right stay independent.
            FeedTrigger(input, c.leftTrigger, KeyCode::GamepadLeftTrigger, value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            FeedTrigger(input, c.rightTrigger, KeyCode::GamepadRightTrigger, value);
            break;
        default:
            break;
    }
}

// Calls out only when the held state changes. For the values 0.3, 0.55, 0.45, 0.39 the key is
// pressed at 0.55, stays held at 0.45 and is released at 0.39. Exactly 0.5 presses, while exactly
// 0.4 does not release.
void SdlInputFeed::FeedTrigger(InputDevices& input, bool& pressed, KeyCode key, float value) {
    if (!pressed && value >= kTriggerPress) {
        pressed = true;
        input.PressKey(key);
    } else if (pressed && value < kTriggerRelease) {
        pressed = false;
        input.ReleaseKey(key);
    }
}

}  // namespace engine
