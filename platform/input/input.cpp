/*
 * Answers static input queries by looking up the current scene's InputDevices on each call and
 * passing the question on. Nothing is cached here, so a change of scene takes effect with the next
 * query. Name-based key queries are turned into key codes first and then take the same path as the
 * code-based ones. Results change when InputDevices runs BeginFrame, apart from virtual axes,
 * which show a write at once.
 */
#include "platform/input/input.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace engine::Input {
namespace {

// An unknown name becomes KeyCode::None, which InputDevices rejects as invalid, so the query reads
// false. The error is logged on each such call, even with no scene.
KeyCode Named(std::string_view name) {
    if (auto key = KeyCodeFromName(name)) {
        return *key;
    }
    Log::Error("input: unknown key name \"" + std::string(name) + "\"");
    return KeyCode::None;
}

// No range check is needed for reading: the InputDevices getters answer false for a number outside
// their button array.
MouseButton Button(int button) {
    return static_cast<MouseButton>(button);
}

float Axis(std::string_view name, bool raw) {
    InputDevices* input = Current();
    float value = 0.0f;
    // With no input system the lookup is skipped and value stays 0, so the unknown-axis error
    // appears only when a system exists to reject the name.
    if (input && !input->TryGetAxis(name, raw, value)) {
        Log::Error("input: unknown axis \"" + std::string(name) + "\"");
        return 0.0f;
    }
    return value;
}

}  // namespace

InputDevices* Current() {
    Scene* scene = Scene::Current();
    return scene ? scene->GetSystem<InputDevices>() : nullptr;
}

bool GetKey(KeyCode key) {
    InputDevices* input = Current();
    return input && input->GetKey(key);
}
bool GetKeyDown(KeyCode key) {
    InputDevices* input = Current();
    return input && input->GetKeyDown(key);
}
bool GetKeyUp(KeyCode key) {
    InputDevices* input = Current();
    return input && input->GetKeyUp(key);
}
bool GetKey(std::string_view name) {
    return GetKey(Named(name));
}
bool GetKeyDown(std::string_view name) {
    return GetKeyDown(Named(name));
}
bool GetKeyUp(std::string_view name) {
    return GetKeyUp(Named(name));
}

bool GetMouseButton(int button) {
    InputDevices* input = Current();
    return input && input->GetMouseButton(Button(button));
}
bool GetMouseButtonDown(int button) {
    InputDevices* input = Current();
    return input && input->GetMouseButtonDown(Button(button));
}
bool GetMouseButtonUp(int button) {
    InputDevices* input = Current();
    return input && input->GetMouseButtonUp(Button(button));
}
Vector2 mousePosition() {
    InputDevices* input = Current();
    return input ? input->mousePosition() : Vector2::zero();
}

float GetAxis(std::string_view name) {
    return Axis(name, false);
}
float GetAxisRaw(std::string_view name) {
    return Axis(name, true);
}

int touchCount() {
    InputDevices* input = Current();
    return input ? static_cast<int>(input->touches().size()) : 0;
}

Touch GetTouch(int index) {
    InputDevices* input = Current();
    // The index is tested for being negative before use, since the cast to size_t below would turn
    // -1 into a huge index.
    if (!input || index < 0 || index >= static_cast<int>(input->touches().size())) {
        Touch none;
        none.fingerId = -1;
        none.phase = TouchPhase::Canceled;
        return none;
    }
    return input->touches()[static_cast<size_t>(index)];
}

}  // namespace engine::Input

namespace engine::VirtualInput {

float GetAxis(std::string_view name) {
    InputDevices* input = Input::Current();
    return input ? input->VirtualAxis(name) : 0.0f;
}

float GetAxisRaw(std::string_view name) {
    InputDevices* input = Input::Current();
    return input ? input->VirtualAxisRaw(name) : 0.0f;
}

}  // namespace engine::VirtualInput

namespace engine {
void RegisterInputComponents() {}
}  // namespace engine
