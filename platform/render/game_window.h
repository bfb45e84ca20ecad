#pragma once
#include <memory>
#include <string>

#include "platform/math/math.h"
#include "platform/render/overlay.h"

namespace engine {

class DebugOverlay;
class Scene;

// Size and title of the game window. Phone-like shapes are just sizes (e.g. 1170 x 540 for a
// 19.5:9 phone held sideways). Sizes in pixels, 64..8192.
struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Sandbox";
    bool resizable = true;
};

// Reads a window size written "WIDTHxHEIGHT" (e.g. "1170x540"); false for anything else or
// for sizes outside 64..8192.
bool ParseWindowSize(const std::string& text, WindowOptions& options);

// How long the loop runs and what it records.
struct LoopOptions {
    // Game seconds after which to write `screenshotPath` (a PNG) and stop; with an empty
    // path the loop runs until the window is closed. While a screenshot is pending, frames
    // are stepped at a fixed 1/60 s so the picture is reproducible.
    std::string screenshotPath;
    float screenshotAfter = 1.0f;
};

// The game window: an SDL window with an OpenGL 3.3 core context (ES 3.0 where core is not
// offered), the frame loop, and the debug overlay (F1). Run adds the renderer to the scene
// (and an input system when it has none; add the InputDevices before any UiSystem yourself
// so widgets see each frame's pointers) and feeds SDL events to the scene's input.
class GameWindow {
  public:
    // nullptr with `error` set when SDL or the GL context cannot start (no display, say).
    static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Runs frames until the window closes or the screenshot is written. Returns 0, or 1
    // when the screenshot could not be written.
    int Run(Scene& scene, const LoopOptions& options);
    DebugOverlay& debugOverlay();
    // Draws `screen` alone over `background` at once and shows it: a loading screen for long
    // loads between frames. Window events wait.
    void ShowScreen(OverlayProvider& screen, const Color& background);

  private:
    GameWindow() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Opens an https address in the system browser through SDL (never through a shell). Any
// other scheme, an empty address, or spaces and control characters are refused (logged);
// returns whether the browser was asked.
bool OpenUrl(const std::string& url);
// The check OpenUrl makes.
bool IsOpenableUrl(const std::string& url);

}  // namespace engine
