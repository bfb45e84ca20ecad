/*
 * Turns queued input events into the state that gameplay reads during one frame. The feeding calls
 * check their values and append to queue_; BeginFrame clears the per-frame state, takes the queue,
 * shows it to the tap and applies it event by event. Deltas and smoothed key axes are worked out
 * last, from the state those events leave behind. Virtual axes and the screen size bypass the
 * queue and change at once. Touches live in three parallel vectors that share one index, so
 * additions and removals have to keep them in step.
 */
#include "platform/input/input_devices.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace engine {
namespace {

bool Finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Returns true when the value was refused, so callers queue only on false. Keeping NaN and
// infinity out matters because a stored one would spread into later deltas and axis values.
bool RefuseNonFinite(const Vector2& v, const char* what) {
    if (Finite(v)) {
        return false;
    }
    Log::Warning(std::string("input: ignored a non-finite ") + what);
    return true;
}

int ButtonIndex(MouseButton button) {
    return static_cast<int>(button);
}

// The cut is applied to each stick axis by itself and the rest is not rescaled: 0.18 reads 0,
// while 0.19 and above pass through unchanged.
float DeadZoned(float value) {
    return std::abs(value) < InputDevices::kControllerDeadZone ? 0.0f : value;
}

// Picks by magnitude and keeps the sign; on a tie the first argument wins. With a key at -1 and
// the stick at 1 the result is -1, since callers pass the key value first.
float Stronger(float a, float b) {
    return std::abs(a) >= std::abs(b) ? a : b;
}

}  // namespace

// ---------------------------------------------------------------- feeding

void InputDevices::PressKey(KeyCode key) {
    // The code later indexes the key bitsets without another check in Apply, so None and
    // out-of-range keys must be stopped here.
    if (Valid(key)) {
        queue_.push_back({Queued::Kind::KeyDown, Index(key), 0, {}});
    }
}

void InputDevices::ReleaseKey(KeyCode key) {
    if (Valid(key)) {
        queue_.push_back({Queued::Kind::KeyUp, Index(key), 0, {}});
    }
}

void InputDevices::MoveMouse(const Vector2& position) {
    if (!RefuseNonFinite(position, "mouse position")) {
        queue_.push_back({Queued::Kind::MouseMove, 0, 0, position});
    }
}

void InputDevices::PressMouseButton(MouseButton button) {
    queue_.push_back({Queued::Kind::MouseDown, ButtonIndex(button), 0, {}});
}

void InputDevices::ReleaseMouseButton(MouseButton button) {
    queue_.push_back({Queued::Kind::MouseUp, ButtonIndex(button), 0, {}});
}

void InputDevices::ScrollMouse(float notches) {
    // The single number travels in the x of a Vector2, so it can share the finite check and the
    // event layout with positions.
    if (!RefuseNonFinite(Vector2(notches, 0.0f), "scroll amount")) {
        queue_.push_back({Queued::Kind::Scroll, 0, 0, Vector2(notches, 0.0f)});
    }
}

void InputDevices::BeginTouch(long long sourceId, const Vector2& position) {
    if (!RefuseNonFinite(position, "touch position")) {
        queue_.push_back({Queued::Kind::TouchBegin, 0, sourceId, position});
    }
}

void InputDevices::MoveTouch(long long sourceId, const Vector2& position) {
    if (!RefuseNonFinite(position, "touch position")) {
        queue_.push_back({Queued::Kind::TouchMove, 0, sourceId, position});
    }
}

void InputDevices::EndTouch(long long sourceId, bool canceled) {
    // No position is taken: the touch ends where its last begin or move left it.
    queue_.push_back(
        {canceled ? Queued::Kind::TouchCancel : Queued::Kind::TouchEnd, 0, sourceId, {}});
}

void InputDevices::SetControllerStick(float x, float y) {
    // The finite check has to come before clamping, because std::clamp hands a NaN back unchanged.
    if (!RefuseNonFinite(Vector2(x, y), "controller stick value")) {
        queue_.push_back({Queued::Kind::Stick, kLeftStick, 0,
                          Vector2(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f))});
    }
}

void InputDevices::SetControllerRightStick(float x, float y) {
    if (!RefuseNonFinite(Vector2(x, y), "controller stick value")) {
        queue_.push_back({Queued::Kind::Stick, kRightStick, 0,
                          Vector2(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f))});
    }
}

void InputDevices::SetScreenSize(int width, int height) {
    // Kept at 1 or more, so code that divides by the screen size never meets a zero or negative
    // value.
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
}

void InputDevices::SetVirtualAxis(std::string_view name, float raw, float smoothed) {
    if (RefuseNonFinite(Vector2(raw, smoothed), "virtual axis value")) {
        return;
    }
    // The map's transparent comparator lets a string_view be looked up directly; a std::string is
    // built only when an axis is first written. The entry then keeps its value across frames until
    // it is written again.
    auto it = virtualAxes_.find(name);
    if (it == virtualAxes_.end()) {
        it = virtualAxes_.emplace(std::string(name), std::pair<float, float>{}).first;
    }
    // The pair holds raw first and smoothed second, the order VirtualAxisRaw and VirtualAxis rely
    // on.
    it->second = {std::clamp(raw, -1.0f, 1.0f), std::clamp(smoothed, -1.0f, 1.0f)};
}

float InputDevices::VirtualAxis(std::string_view name) const {
    auto it = virtualAxes_.find(name);
    return it == virtualAxes_.end() ? 0.0f : it->second.second;
}

float InputDevices::VirtualAxisRaw(std::string_view name) const {
    auto it = virtualAxes_.find(name);
    return it == virtualAxes_.end() ? 0.0f : it->second.first;
}

// ---------------------------------------------------------------- reading

bool InputDevices::GetMouseButton(MouseButton button) const {
    const int i = ButtonIndex(button);
    // The enum may hold any integer cast from a caller's number, so the range is tested before the
    // array is read.
    return i >= 0 && i < kMouseButtons && mouseHeld_[i];
}

bool InputDevices::GetMouseButtonDown(MouseButton button) const {
    const int i = ButtonIndex(button);
    return i >= 0 && i < kMouseButtons && mouseDown_[i];
}

bool InputDevices::GetMouseButtonUp(MouseButton button) const {
    const int i = ButtonIndex(button);
    return i >= 0 && i < kMouseButtons && mouseUp_[i];
}

// For an unknown name the function returns false and leaves value untouched. The raw flag matters
// only for "Horizontal" and "Vertical", which alone have a smoothed key part; the other axes read
// the same either way.
bool InputDevices::TryGetAxis(std::string_view name, bool raw, float& value) const {
    const float keyH =
        KeyAxisTarget(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow);
    const float keyV = KeyAxisTarget(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow);
    if (name == "Horizontal") {
        // Keys and stick compete rather than add up: with horizontal_ at 0.4 and the stick at -0.7
        // the axis reads -0.7, and it cannot leave [-1, 1] when both push the same way.
        value = Stronger(raw ? keyH : horizontal_, DeadZoned(stick_.x));
    } else if (name == "Vertical") {
        value = Stronger(raw ? keyV : vertical_, DeadZoned(stick_.y));
    } else if (name == "Left Stick X") {
        value = DeadZoned(stick_.x);
    } else if (name == "Left Stick Y") {
        value = DeadZoned(stick_.y);
    } else if (name == "Right Stick X") {
        value = DeadZoned(rightStick_.x);
    } else if (name == "Right Stick Y") {
        value = DeadZoned(rightStick_.y);
    } else if (name == "Mouse X") {
        // A frame in which the mouse moved 12 pixels to the right reads 1.2, so unlike the stick
        // axes this one is not limited to 1.
        value = mouseDelta_.x * kMouseAxisPerPixel;
    } else if (name == "Mouse Y") {
        value = mouseDelta_.y * kMouseAxisPerPixel;
    } else if (name == "Mouse ScrollWheel") {
        value = scroll_ * kScrollAxisPerNotch;
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the frame

bool InputDevices::Feed(const FedEvent& event) {
    // Recorded events carry plain integers, so the kind and code are checked here before Apply
    // uses them as a switch value and array index. The code is checked only for key and button
    // events; Feed accepts any touch source.
    const int kind = static_cast<int>(event.kind);
    const bool keyed = event.kind == FedEvent::Kind::KeyDown || event.kind == FedEvent::Kind::KeyUp;
    const bool buttoned =
        event.kind == FedEvent::Kind::MouseDown || event.kind == FedEvent::Kind::MouseUp;
    if (kind < 0 || kind >= kFedEventKinds || !Finite(event.value) ||
        (keyed && !Valid(static_cast<KeyCode>(event.code))) ||
        (buttoned && (event.code < 0 || event.code >= kMouseButtons))) {
        Log::Warning("input: refused a recorded event of kind " + std::to_string(kind));
        return false;
    }
    queue_.push_back(event);
    return true;
}

// The order matters: StartFrame must save the starting positions before events move anything, and
// the deltas and key axes need the state after the last event.
void InputDevices::BeginFrame(Scene&) {
    StartFrame();
    std::vector<Queued> events;
    // Swapping empties queue_ before the tap runs, so anything queued from inside the tap waits
    // for the next frame and cannot disturb the list being walked.
    events.swap(queue_);
    if (tap_) {
        tap_(events);
    }
    for (const Queued& event : events) {
        Apply(event);
    }
    for (size_t i = 0; i < touches_.size(); ++i) {
        // A touch that is still in its Began phase keeps a zero delta. For others the delta spans
        // the whole frame, however many moves arrived: from x 100 through 130 to 120 gives 20.
        if (touches_[i].phase != TouchPhase::Began) {
            touches_[i].deltaPosition = touches_[i].position - touchFrameStart_[i];
        }
    }
    mouseDelta_ = mousePosition_ - mouseFramePosition_;
    UpdateKeyAxes(Time::deltaTime());
}

// Drops what was true for the last frame only. Held keys, held buttons, stick values and the mouse
// position carry over, since they last until an event changes them.
void InputDevices::StartFrame() {
    down_.reset();
    up_.reset();
    std::fill(std::begin(mouseDown_), std::end(mouseDown_), false);
    std::fill(std::begin(mouseUp_), std::end(mouseUp_), false);
    scroll_ = 0.0f;
    pointerEvents_.clear();
    // Finished touches stay listed for the frame in which they ended, so readers can see the Ended
    // or Canceled phase, and are removed here. Walking backwards keeps the indices still to be
    // visited valid after an erase.
    for (size_t i = touches_.size(); i-- > 0;) {
        if (touches_[i].phase == TouchPhase::Ended || touches_[i].phase == TouchPhase::Canceled) {
            touches_.erase(touches_.begin() + static_cast<long>(i));
            touchSources_.erase(touchSources_.begin() + static_cast<long>(i));
        }
    }
    // Rebuilt from the surviving touches, which brings it back in step with touches_ after the
    // erasures above.
    touchFrameStart_.clear();
    for (Touch& touch : touches_) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = Vector2::zero();
        touchFrameStart_.push_back(touch.position);
    }
    mouseFramePosition_ = mousePosition_;
}

void InputDevices::Apply(const Queued& event) {
    using Kind = Queued::Kind;
    switch (event.kind) {
        case Kind::KeyDown:
            // A repeated press of a held key is ignored, so key repeat does not raise the down
            // flag again. A press and release within one frame leave both the down and up flags
            // set while held is false.
            if (!held_[event.code]) {
                held_[event.code] = true;
                down_[event.code] = true;
            }
            break;
        case Kind::KeyUp:
            if (held_[event.code]) {
                held_[event.code] = false;
                up_[event.code] = true;
            }
            break;
        case Kind::MouseMove:
            mousePosition_ = event.value;
            // While the left button is held, the mouse drags its touch along; moves with the
            // button up change only the mouse position.
            if (mouseActsAsTouch_ && mouseHeld_[0]) {
                ApplyTouchMove(kMouseTouchSource, mousePosition_);
            }
            break;
        case Kind::MouseDown:
            if (!mouseHeld_[event.code]) {
                mouseHeld_[event.code] = true;
                mouseDown_[event.code] = true;
                if (mouseActsAsTouch_ && event.code == 0) {
                    // The touch starts at the last applied mouse position, so a move to the click
                    // point has to be queued before the press.
                    ApplyTouchBegin(kMouseTouchSource, mousePosition_);
                }
            }
            break;
        case Kind::MouseUp:
            if (mouseHeld_[event.code]) {
                mouseHeld_[event.code] = false;
                mouseUp_[event.code] = true;
                // The setting is not tested here, so a mouse touch still ends if the option was
                // switched off while the button was down. With no such touch the call does
                // nothing.
                if (event.code == 0) {
                    ApplyTouchEnd(kMouseTouchSource, false);
                }
            }
            break;
        case Kind::Scroll:
            // Several wheel events in a frame add up: 1, 1 and -0.5 notches give 1.5. Stick events
            // instead replace the earlier value, so the last one counts.
            scroll_ += event.value.x;
            break;
        case Kind::TouchBegin:
            ApplyTouchBegin(event.source, event.value);
            break;
        case Kind::TouchMove:
            ApplyTouchMove(event.source, event.value);
            break;
        case Kind::TouchEnd:
        case Kind::TouchCancel:
            ApplyTouchEnd(event.source, event.kind == Kind::TouchCancel);
            break;
        case Kind::Stick:
            (event.code == kRightStick ? rightStick_ : stick_) = event.value;
            break;
    }
}

// Skips finished touches, since a source may lift and land again within one frame and then has two
// entries. The returned pointer is good only until touches_ next grows or shrinks.
Touch* InputDevices::FindTouch(long long source) {
    for (size_t i = 0; i < touches_.size(); ++i) {
        const TouchPhase phase = touches_[i].phase;
        if (touchSources_[i] == source && phase != TouchPhase::Ended &&
            phase != TouchPhase::Canceled) {
            return &touches_[i];
        }
    }
    return nullptr;
}

// Touches that ended this frame still hold their ids, so a new finger cannot share one with them
// in the same list. With ids 0 and 2 listed the result is 1. The loop ends because the list is
// finite.
int InputDevices::LowestFreeFinger() const {
    for (int id = 0;; ++id) {
        const bool used = std::any_of(touches_.begin(), touches_.end(),
                                      [id](const Touch& touch) { return touch.fingerId == id; });
        if (!used) {
            return id;
        }
    }
}

void InputDevices::ApplyTouchBegin(long long source, const Vector2& position) {
    // A second begin without an end cancels the old touch first, so a source has at most one live
    // touch and its widgets receive an Up before the new Down.
    if (FindTouch(source)) {
        ApplyTouchEnd(source, true);
    }
    Touch touch;
    touch.fingerId = LowestFreeFinger();
    touch.position = position;
    touch.phase = TouchPhase::Began;
    touches_.push_back(touch);
    touchSources_.push_back(source);
    touchFrameStart_.push_back(position);
    pointerEvents_.push_back({PointerEvent::Kind::Down, touch.fingerId, position});
}

void InputDevices::ApplyTouchMove(long long source, const Vector2& position) {
    Touch* touch = FindTouch(source);
    // A move to the same position is dropped, which leaves a resting finger Stationary and adds no
    // pointer event.
    if (!touch || touch->position == position) {
        return;
    }
    touch->position = position;
    // Began outlasts moves in the same frame; otherwise code waiting for the start of a touch
    // would miss it.
    if (touch->phase != TouchPhase::Began) {
        touch->phase = TouchPhase::Moved;
    }
    pointerEvents_.push_back({PointerEvent::Kind::Move, touch->fingerId, position});
}

void InputDevices::ApplyTouchEnd(long long source, bool canceled) {
    Touch* touch = FindTouch(source);
    if (!touch) {
        return;
    }
    // Only the phase changes; the entry is removed by the next StartFrame. Pointer events have no
    // cancel kind, so a canceled touch is also reported as Up.
    touch->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    pointerEvents_.push_back({PointerEvent::Kind::Up, touch->fingerId, touch->position});
}

float InputDevices::KeyAxisTarget(KeyCode negative, KeyCode negativeAlt, KeyCode positive,
                                  KeyCode positiveAlt) const {
    // Both directions held cancel out to 0, while two keys for the same direction still count
    // once, so the result is -1, 0 or 1.
    float target = 0.0f;
    if (GetKey(negative) || GetKey(negativeAlt)) {
        target -= 1.0f;
    }
    if (GetKey(positive) || GetKey(positiveAlt)) {
        target += 1.0f;
    }
    return target;
}

void InputDevices::UpdateKeyAxes(float seconds) {
    // At 3 units per second a frame of 0.02 s moves an axis by 0.06, so going from 0 to 1 takes
    // about a third of a second.
    const float step = kKeyAxisSpeed * seconds;
    auto approach = [step](float& value, float target) {
        // The product is negative only when the target lies on the other side of 0. A value of 0.5
        // with target -1 drops to 0 and then to -0.06 in the same 0.02 s frame. Released keys give
        // target 0, so the product is 0 and the value glides back instead.
        if (target * value < 0.0f) {
            value = 0.0f;
        }
        if (value < target) {
            // Limiting the step to the target stops the axis from overshooting and swinging around
            // it after a long frame.
            value = std::min(value + step, target);
        } else if (value > target) {
            value = std::max(value - step, target);
        }
    };
    approach(horizontal_,
             KeyAxisTarget(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow));
    approach(vertical_,
             KeyAxisTarget(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow));
}

}  // namespace engine
