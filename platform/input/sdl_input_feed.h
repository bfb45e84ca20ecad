#pragma once
#include <memory>

#include "platform/input/input_devices.h"

namespace engine {

// Turns SDL events of the game window into input for the scene's InputDevices: keys, mouse (y
// flipped to count from the bottom), wheel, touch fingers (normalised SDL positions scaled to the
// window) and game controllers (opened as they connect): both sticks, the named buttons and
// the triggers as the buttons GamepadLeftTrigger and GamepadRightTrigger.
class SdlInputFeed {
  public:
    SdlInputFeed();
    ~SdlInputFeed();
    SdlInputFeed(const SdlInputFeed&) = delete;
    SdlInputFeed& operator=(const SdlInputFeed&) = delete;

    // `sdlEvent` points at an SDL_Event; window size in pixels.
    void Feed(InputDevices& input, const void* sdlEvent, int windowWidth, int windowHeight);

  private:
    struct Controllers;
    // `axis` is an SDL game-controller axis, `value` in [-1, 1] (triggers 0..1).
    void FeedAxis(InputDevices& input, int axis, float value);
    void FeedTrigger(InputDevices& input, bool& pressed, KeyCode key, float value);
    std::unique_ptr<Controllers> controllers_;
};

}  // namespace engine
