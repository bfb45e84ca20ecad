#pragma once
#include <cstdint>

namespace engine {

class Scene;

// Whoever owns the graphics context (the game window) lets it go while the app is in the
// background and makes a new one on return, on platforms that take it away.
class GraphicsContextOwner {
  public:
    virtual ~GraphicsContextOwner() = default;
    // Called while the context is still current: delete every GL object, then the context.
    virtual void ReleaseContext() = 0;
    // Called on return, before the first frame: a new context and every GL object again.
    virtual void RestoreContext() = 0;
};

// Follows a phone app's lifecycle for the frame loop. Entering the background stops the
// scene's frames (so game time, physics and animation stand still) and pauses its systems
// (audio goes quiet); returning resumes them, and the first frame back steps one normal
// frame rather than the time spent away. A low-memory warning asks the systems to drop
// their caches.
class AppLifecycle {
  public:
    // Seconds the first frame after returning steps.
    static constexpr float kResumeFrame = 1.0f / 60.0f;
    // Longest frame stepped at once (a stall is not replayed as one huge step).
    static constexpr float kLongestFrame = 0.1f;

    // Android takes the GL surface and may take the context in the background; desktops
    // keep both.
#if defined(__ANDROID__) || defined(SANDBOX_ANDROID_PATHS)
    static constexpr bool kReleasesContextInBackground = true;
#else
    static constexpr bool kReleasesContextInBackground = false;
#endif

    explicit AppLifecycle(Scene& scene) : scene_(scene) {}

    // The context to release in the background when `release` is set (by default where the
    // platform requires it); nullptr for none.
    void SetContextOwner(GraphicsContextOwner* owner, bool release = kReleasesContextInBackground) {
        contextOwner_ = owner;
        releaseContext_ = release;
    }

    // Reacts to an SDL event type (the SDL_APP_* lifecycle events); true when it was one.
    bool Handle(uint32_t sdlEventType);
    // Steps the scene for a frame that took `realSeconds` unless the app is in the
    // background; returns the seconds stepped (0 while in the background).
    float StepFrame(float realSeconds);
    bool inBackground() const {
        return inBackground_;
    }

  private:
    void EnterBackground();
    void ReturnToForeground();

    Scene& scene_;
    GraphicsContextOwner* contextOwner_ = nullptr;
    bool releaseContext_ = false;
    bool contextReleased_ = false;
    bool inBackground_ = false;
    bool justReturned_ = false;
};

}  // namespace engine
