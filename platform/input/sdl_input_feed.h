#pragma once
#include <memory>

#include "platform/input/input_system.h"

namespace engine {

// Turns SDL events of the game window into input for an InputSystem: keys, mouse (y flipped
// to count from the bottom), wheel, touch fingers (normalised SDL positions scaled to the
// window) and the first game controller's left stick and buttons (opened as they connect).
class SdlInputFeed {
  public:
    SdlInputFeed();
    ~SdlInputFeed();
    SdlInputFeed(const SdlInputFeed&) = delete;
    SdlInputFeed& operator=(const SdlInputFeed&) = delete;

    // `sdlEvent` points at an SDL_Event; window size in pixels.
    void Feed(InputSystem& input, const void* sdlEvent, int windowWidth, int windowHeight);

  private:
    struct Controllers;
    std::unique_ptr<Controllers> controllers_;
};

}  // namespace engine
