#pragma once
#include <bitset>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/system.h"
#include "platform/input/key_code.h"
#include "platform/math/math.h"

namespace engine {

// Where a touch is in its life during the current frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen. Positions in pixels from the bottom-left corner of the screen,
// +y up. The delta is the movement since the previous frame (zero in the frame it began).
struct Touch {
    int fingerId = 0;  // small, >= 0: the lowest id free when the finger went down
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// A pointer going down, moving or going up, in the order it happened this frame. Widgets
// consume these so that a tap shorter than one frame still presses and releases.
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind;
    int pointerId;  // the touch's finger id
    Vector2 position;
};

// Mouse buttons by SDL order.
enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

// Input of one scene, read in step 1 of the frame. Anything fed (by SDL events in the window
// or by scripted calls in tests and headless runs) is queued and applied in order at the next
// BeginFrame, so components see it during that frame. Non-finite positions and axis values
// are refused (logged) and leave the state unchanged.
class InputDevices : public System {
  public:
    // Mouse axes: "Mouse X"/"Mouse Y" are the frame's mouse movement in pixels times this.
    static constexpr float kMouseAxisPerPixel = 0.1f;
    // "Mouse ScrollWheel" per wheel notch.
    static constexpr float kScrollAxisPerNotch = 0.1f;
    // Keyboard axes move towards their target at this many units per second, and back to 0
    // at the same rate; a reversal snaps through 0 first.
    static constexpr float kKeyAxisSpeed = 3.0f;
    // A controller stick below this magnitude reads 0, in [0, 1).
    static constexpr float kControllerDeadZone = 0.19f;

    // ----- feeding (scripted or from SDL)
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    // Pixels from the bottom-left corner.
    void MoveMouse(const Vector2& position);
    void PressMouseButton(MouseButton button);
    void ReleaseMouseButton(MouseButton button);
    // Wheel notches, positive away from the user.
    void ScrollMouse(float notches);
    // Touches by caller id; the system assigns its own small finger id (Touch::fingerId).
    void BeginTouch(long long sourceId, const Vector2& position);
    void MoveTouch(long long sourceId, const Vector2& position);
    void EndTouch(long long sourceId, bool canceled = false);
    // Controller left stick x (right +) and y (up +), each in [-1, 1] (clamped).
    void SetControllerStick(float x, float y);
    // Controller right stick, the same way; read as the axes "Right Stick X" and "Right Stick Y".
    void SetControllerRightStick(float x, float y);
    // On desktop the left mouse button also acts as a touch (on by default).
    void SetMouseActsAsTouch(bool acts) { mouseActsAsTouch_ = acts; }
    void SetScreenSize(int width, int height);

    // Virtual-joystick axes, written by on-screen joysticks: raw and smoothed, in [-1, 1].
    void SetVirtualAxis(std::string_view name, float raw, float smoothed);
    float VirtualAxis(std::string_view name) const;
    float VirtualAxisRaw(std::string_view name) const;

    // ----- reading (the current frame)
    bool GetKey(KeyCode key) const { return Valid(key) && held_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return Valid(key) && down_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return Valid(key) && up_[Index(key)]; }
    bool GetMouseButton(MouseButton button) const;
    bool GetMouseButtonDown(MouseButton button) const;
    bool GetMouseButtonUp(MouseButton button) const;
    Vector2 mousePosition() const { return mousePosition_; }
    // Smoothed axes "Horizontal", "Vertical", "Left Stick X", "Left Stick Y", "Right Stick X",
    // "Right Stick Y", "Mouse X", "Mouse Y", "Mouse ScrollWheel"; false when the name is
    // unknown.
    bool TryGetAxis(std::string_view name, bool raw, float& value) const;
    const std::vector<Touch>& touches() const { return touches_; }
    const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // Gameplay asks for the mouse cursor hidden and kept inside the window; the window applies it.
    void SetCursorLocked(bool locked) { cursorLocked_ = locked; }
    bool cursorLocked() const { return cursorLocked_; }

    // ----- recording
    // One fed event as it is queued (code: key or button; source: touch source; value:
    // position, scroll or stick). Recorded runs store these and feed them back.
    struct FedEvent {
        enum class Kind {
            KeyDown,
            KeyUp,
            MouseMove,
            MouseDown,
            MouseUp,
            Scroll,
            TouchBegin,
            TouchMove,
            TouchEnd,
            TouchCancel,
            Stick
        };
        Kind kind;
        int code = 0;
        long long source = 0;
        Vector2 value;
    };
    static constexpr int kFedEventKinds = static_cast<int>(FedEvent::Kind::Stick) + 1;
    using EventTap = std::function<void(const std::vector<FedEvent>&)>;
    // Hears each frame's fed events at the frame's start, before they apply (empty frames
    // too); an empty tap removes it.
    void SetEventTap(EventTap tap) { tap_ = std::move(tap); }
    // Queues a recorded event; one of an unknown kind, code out of range or non-finite value
    // is refused (false, logged).
    bool Feed(const FedEvent& event);

    void BeginFrame(Scene& scene) override;

  private:
    using Queued = FedEvent;
    static constexpr int kKeyCount = static_cast<int>(KeyCode::Count);
    static constexpr int kMouseButtons = 3;
    static constexpr long long kMouseTouchSource = -1;
    static constexpr int kLeftStick = 0, kRightStick = 1;  // Queued::code of a Stick
    static bool Valid(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }
    static int Index(KeyCode key) { return static_cast<int>(key); }

    void StartFrame();
    void Apply(const Queued& event);
    void ApplyTouchBegin(long long source, const Vector2& position);
    void ApplyTouchMove(long long source, const Vector2& position);
    void ApplyTouchEnd(long long source, bool canceled);
    void UpdateKeyAxes(float seconds);
    float KeyAxisTarget(KeyCode negative, KeyCode negativeAlt, KeyCode positive,
                        KeyCode positiveAlt) const;
    int LowestFreeFinger() const;
    Touch* FindTouch(long long source);

    std::vector<Queued> queue_;
    std::bitset<kKeyCount> held_, down_, up_;
    bool mouseHeld_[kMouseButtons] = {}, mouseDown_[kMouseButtons] = {},
         mouseUp_[kMouseButtons] = {};
    Vector2 mousePosition_;
    Vector2 mouseFramePosition_;
    Vector2 mouseDelta_;
    float scroll_ = 0.0f;
    Vector2 stick_, rightStick_;
    float horizontal_ = 0.0f, vertical_ = 0.0f;
    std::vector<Touch> touches_;
    std::vector<long long> touchSources_;   // parallel to touches_
    std::vector<Vector2> touchFrameStart_;  // parallel: position at the frame's start
    std::vector<PointerEvent> pointerEvents_;
    std::map<std::string, std::pair<float, float>, std::less<>> virtualAxes_;
    bool mouseActsAsTouch_ = true;
    int screenWidth_ = 1280, screenHeight_ = 720;
    bool cursorLocked_ = false;
    EventTap tap_;
};

}  // namespace engine
