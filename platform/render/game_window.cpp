/*
 * Opens the game's window with its GL context and runs the loop that feeds events to the scene,
 * steps it and presents each frame. Open must succeed first; ShowScreen can then present single
 * frames outside the loop, and Run takes over until the player quits or a screenshot is taken. The
 * window, context and debug overlay belong to Impl, while Run borrows the scene's renderer. Impl
 * also gives up and rebuilds the context when the app lifecycle asks. Two helpers at the end check
 * a window size and open web addresses.
 */
#include "platform/render/game_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/app_lifecycle.h"
#include "platform/core/display_metrics.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input_devices.h"
#include "platform/input/sdl_input_feed.h"
#include "platform/render/debug_overlay.h"
#include "platform/render/gl_internal.h"
#include "platform/render/render_system.h"

namespace engine {

static SDL_GLContext CreateWindowContext(SDL_Window* window);

struct GameWindow::Impl : GraphicsContextOwner {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<DebugOverlay> overlay;
    SdlInputFeed feed;
    // Belongs to the scene; set only while Run is active, so the context callbacks can reach it.
    RenderSystem* renderer = nullptr;
    std::unique_ptr<RenderSystem> screenRenderer;  // made for the first ShowScreen

    // GL objects can be deleted only while their context is current, so the renderers and the
    // overlay let go first. Clearing the pointer afterwards stops the destructor from deleting the
    // context a second time.
    void ReleaseContext() override {
        if (renderer) {
            renderer->ReleaseGpuObjects();
        }
        if (screenRenderer) {
            screenRenderer->ReleaseGpuObjects();
        }
        overlay->ReleaseGpuObjects();
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    void RestoreContext() override {
        context = CreateWindowContext(window);
        // On failure the context stays null and the renderers are not asked to rebuild, since they
        // would have nothing to build in.
        if (!context) {
            Log::Error(std::string("no GL context after returning: ") + SDL_GetError());
            return;
        }
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(1);
        if (renderer) {
            renderer->RestoreGpuObjects();
        }
        if (screenRenderer) {
            screenRenderer->RestoreGpuObjects();
        }
    }

    // The renderer and overlay go while the context still exists, then the context, its window and
    // SDL itself. The null checks let this run on an Impl that Open abandoned halfway.
    ~Impl() {
        screenRenderer.reset();
        overlay.reset();
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
};

namespace {

// How often a backgrounded app looks for the event that brings it back, in milliseconds.
constexpr Uint32 kBackgroundPollMs = 50;

// Canvases size controls physically by the density SDL reports; the safe area stays as the
// platform hook set it (none on desktops).
void ReadDisplayDensity(SDL_Window* window) {
    float dotsPerInch = 0.0f;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &dotsPerInch, nullptr, nullptr) != 0) {
        return;  // unknown: canvases scale by size alone
    }
    // Starts from the current metrics so that only the density changes.
    DisplayMetrics metrics = DisplayMetrics::Current();
    metrics.dotsPerInch = dotsPerInch;
    DisplayMetrics::Set(metrics);
}

// Hides the cursor and keeps it in the window while gameplay asks for it; only changes are
// passed to SDL.
void ApplyCursorLock(SDL_Window* window, bool wanted, bool& applied) {
    if (wanted == applied) {
        return;
    }
    applied = wanted;
    SDL_ShowCursor(wanted ? SDL_DISABLE : SDL_ENABLE);
    SDL_SetWindowGrab(window, wanted ? SDL_TRUE : SDL_FALSE);
}

}  // namespace

// Asks for a 3.3 core context and falls back to ES 3.0. SDL keeps these attributes between calls,
// so each attempt sets them all; a restore after an earlier fallback begins with core again. Null
// means both failed.
static SDL_GLContext CreateWindowContext(SDL_Window* window) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        return context;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    return SDL_GL_CreateContext(window);
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("SDL cannot start: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GameWindow> made(new GameWindow());
    // Made only after SDL_Init has succeeded, because its destructor calls SDL_Quit. From here on,
    // each early return cleans up through it.
    made->impl_ = std::make_unique<Impl>();
    Impl& impl = *made->impl_;
    // SDL reads the depth and double-buffer settings when it creates the window, so they are set
    // before that.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (options.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    // Sizes out of range are pulled in, not refused: a width of 20 opens at 64 and 10000 at 8192.
    impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, std::clamp(options.width, 64, 8192),
                                   std::clamp(options.height, 64, 8192), flags);
    if (!impl.window) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    impl.context = CreateWindowContext(impl.window);
    if (!impl.context) {
        error = std::string("no OpenGL 3.3 or ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    // The overlay's constructor sets up its GL backend, so the context has to be current by now.
    SDL_GL_MakeCurrent(impl.window, impl.context);
    SDL_GL_SetSwapInterval(1);
    ReadDisplayDensity(impl.window);
    impl.overlay = std::make_unique<DebugOverlay>(impl.window, impl.context);
    return made;
}

GameWindow::~GameWindow() = default;

DebugOverlay& GameWindow::debugOverlay() {
    return *impl_->overlay;
}

void GameWindow::ShowScreen(OverlayProvider& screen, const Color& background) {
    Impl& impl = *impl_;
    SDL_PumpEvents();  // keeps the window responsive; the events wait for the loop
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(impl.window, &width, &height);
    // Made once and kept for later calls; the resize below follows a window whose size has changed
    // in between.
    if (!impl.screenRenderer) {
        impl.screenRenderer = std::make_unique<RenderSystem>(width, height, true);
    }
    impl.screenRenderer->Resize(width, height);
    impl.screenRenderer->RenderScreen(screen, background);
    SDL_GL_SwapWindow(impl.window);
}

int GameWindow::Run(Scene& scene, const LoopOptions& options) {
    Impl& impl = *impl_;
    int width = 0, height = 0;
    // The drawable size is in pixels, which on high-density displays can exceed the window's own
    // size.
    SDL_GL_GetDrawableSize(impl.window, &width, &height);
    // Systems the scene already has are reused, so a caller may add and configure them before Run.
    InputDevices* input = scene.GetSystem<InputDevices>();
    if (!input) {
        input = &scene.AddSystem<InputDevices>();
    }
    input->SetScreenSize(width, height);
    RenderSystem* renderer = scene.GetSystem<RenderSystem>();
    if (!renderer) {
        renderer = &scene.AddSystem<RenderSystem>(width, height, true);
    }
    impl.renderer = renderer;
    renderer->AddOverlay(impl.overlay.get(), 100);
    impl.overlay->SetScene(&scene);
    scene.SetRendering(true);

    const bool capture = !options.screenshotPath.empty();
    // Captures advance by a fixed 1/60 second whatever the machine's speed: if the steps are
    // returned in full, a screenshot after 0.5 seconds comes at about the 30th frame.
    const float fixedFrame = 1.0f / 60.0f;
    double gameSeconds = 0.0;
    Uint64 last = SDL_GetPerformanceCounter();
    int result = 0;
    AppLifecycle lifecycle(scene);
    lifecycle.SetContextOwner(&impl);
    bool cursorLocked = false;
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // The lifecycle has first claim; an event it handles reaches neither the overlay nor
            // the game.
            if (lifecycle.Handle(event.type)) {
                continue;
            }
            if (event.type == SDL_QUIT) {
                running = false;
            } else if (event.type == SDL_WINDOWEVENT &&
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_GL_GetDrawableSize(impl.window, &width, &height);
                renderer->Resize(width, height);
            }
            // The overlay is asked before the game's input, so typing in the inspector does not
            // also steer the game.
            if (!impl.overlay->ProcessEvent(&event)) {
                impl.feed.Feed(*input, &event, width, height);
            }
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        // Counter ticks divided by ticks per second: 16000 ticks at 1000000 per second make 0.016
        // seconds.
        const float real = static_cast<float>(now - last) / SDL_GetPerformanceFrequency();
        // Updated before the background check, so time spent away is not added to the first frame
        // after the return.
        last = now;
        if (lifecycle.inBackground()) {
            SDL_Delay(kBackgroundPollMs);  // nothing to draw; wait for the app to return
            // The loop condition is still tested here, so a quit received in the background ends
            // the loop.
            continue;
        }
        impl.overlay->SetFrameSeconds(real);
        const float step = lifecycle.StepFrame(capture ? fixedFrame : real);
        gameSeconds += step;
        if (capture && gameSeconds >= options.screenshotAfter) {
            // A failed save becomes exit result 1; either way the loop ends after this frame.
            result = renderer->SaveScreenshot(options.screenshotPath) ? 0 : 1;
            running = false;
        }
        ApplyCursorLock(impl.window, input->cursorLocked(), cursorLocked);
        SDL_GL_SwapWindow(impl.window);
    }
    // The overlay belongs to the window and the renderer to the scene, so neither keeps a pointer
    // to the other once the loop is over.
    renderer->RemoveOverlay(impl.overlay.get());
    impl.renderer = nullptr;
    return result;
}

bool ParseWindowSize(const std::string& text, WindowOptions& options) {
    int width = 0, height = 0;
    char tail = 0;
    // The extra %c catches trailing text: "1280x720" converts two items and passes, "1280x720p"
    // converts three and fails, and "1280" converts one. The options are written only after every
    // check has passed.
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width < 64 ||
        height < 64 || width > 8192 || height > 8192) {
        return false;
    }
    options.width = width;
    options.height = height;
    return true;
}

bool IsOpenableUrl(const std::string& url) {
    const std::string scheme = "https://";
    // The match is case-sensitive and needs at least one character after the scheme, so the scheme
    // alone is refused.
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) {
        return false;
    }
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Going through unsigned char keeps bytes above 0x7f from turning negative where char is
        // signed and being taken for control characters. Spaces, control characters and DEL are
        // refused.
        const auto code = static_cast<unsigned char>(c);
        return code <= 0x20 || code == 0x7f;
    });
}

bool OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("refused to open \"" + url + "\": only https addresses are opened");
        return false;
    }
    // Zero means the system accepted the request, not that the page has loaded.
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Error(std::string("cannot open the address: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
