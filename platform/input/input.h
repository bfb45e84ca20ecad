#pragma once
#include <string_view>

#include "platform/input/input_devices.h"

// What gameplay code reads: the input of the current scene this frame. With no InputDevices
// in the scene everything reads as idle (no keys, no touches, axes 0). Unknown key or axis
// names log an error and read as idle.
namespace engine::Input {

bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
bool GetKey(std::string_view name);
bool GetKeyDown(std::string_view name);
bool GetKeyUp(std::string_view name);

// 0 left, 1 right, 2 middle.
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
// Pixels from the bottom-left corner.
Vector2 mousePosition();

// "Horizontal", "Vertical" (keys W/A/S/D, arrows and a controller's left stick; in [-1, 1]),
// "Left Stick X", "Left Stick Y", "Right Stick X", "Right Stick Y" (a controller's sticks
// alone, up +; in [-1, 1]),
// "Mouse X", "Mouse Y" (frame movement in pixels x 0.1), "Mouse ScrollWheel" (notches x 0.1).
float GetAxis(std::string_view name);
// The same without keyboard smoothing: -1, 0 or 1 for keys.
float GetAxisRaw(std::string_view name);

int touchCount();
// The touch at `index` in this frame's list; a zero touch (finger id -1) outside [0, count).
Touch GetTouch(int index);

// The input system of the current scene, or nullptr.
InputDevices* Current();

}  // namespace engine::Input

// The on-screen joystick axes "Horizontal" and "Vertical": smoothed and raw, in [-1, 1];
// 0 for an axis no joystick supplies.
namespace engine::VirtualInput {
float GetAxis(std::string_view name);
float GetAxisRaw(std::string_view name);
}  // namespace engine::VirtualInput

namespace engine {
// Input has no scene-file components; kept so every module registers the same way.
void RegisterInputComponents();
}  // namespace engine
