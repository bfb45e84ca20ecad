/*
 * Turns wished key states into single presses and releases on the current input, with held_ as the
 * record of what is down. Taps and releases go through Hold, so a request that changes nothing
 * sends nothing.
 */
#include "game/arena/scripted_keys.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace game {

void ScriptedKeys::Hold(engine::KeyCode key, bool held) {
    engine::InputDevices* input = engine::Input::Current();
    const auto found = std::find(held_.begin(), held_.end(), key);
    const bool isHeld = found != held_.end();
    // Returning before held_ is touched keeps the record equal to what was sent.
    if (!input || held == isHeld) {
        return;
    }
    if (held) {
        input->PressKey(key);
        held_.push_back(key);
    } else {
        input->ReleaseKey(key);
        held_.erase(found);
    }
}

void ScriptedKeys::Tap(engine::KeyCode key) {
    // A key already held gets no second press, but it is still released with the taps.
    Hold(key, true);
    tapped_.push_back(key);  // released next frame: a press the game sees go down and up
}

void ScriptedKeys::ReleaseTapped() {
    for (engine::KeyCode key : tapped_) {
        Hold(key, false);
    }
    tapped_.clear();
}

void ScriptedKeys::ReleaseAll() {
    // A copy, because Hold erases from held_ and would invalidate the loop's iterators.
    const std::vector<engine::KeyCode> keys = held_;
    for (engine::KeyCode key : keys) {
        Hold(key, false);
    }
    tapped_.clear();
}

bool ScriptedKeys::Held(engine::KeyCode key) const {
    return std::find(held_.begin(), held_.end(), key) != held_.end();
}

void TurnCameraRigTowards(engine::Scene& scene, const engine::Vector3& point) {
    engine::GameObject* rig = scene.Find("CameraFollow");
    engine::GameObject* camera = scene.Find("CameraFollow/Main Camera");
    if (!rig || !camera) {
        return;
    }
    // The camera sits off the rig's pivot: a few turns settle its look on the point.
    for (int i = 0; i < 3; ++i) {
        const engine::Vector3 look = point - camera->transform().position();
        // A point at the camera itself gives no direction to look in.
        if (look.sqrMagnitude() > 1e-6f) {
            rig->transform().SetRotation(engine::Quaternion::LookRotation(look));
        }
    }
}

}  // namespace game
