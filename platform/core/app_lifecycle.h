#pragma once
#include <cstdint>

namespace engine {

class Scene;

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

    explicit AppLifecycle(Scene& scene) : scene_(scene) {}

    // Reacts to an SDL event type (the SDL_APP_* lifecycle events); true when it was one.
    bool Handle(uint32_t sdlEventType);
    // Steps the scene for a frame that took `realSeconds` unless the app is in the
    // background; returns the seconds stepped (0 while in the background).
    float StepFrame(float realSeconds);
    bool inBackground() const { return inBackground_; }

  private:
    void EnterBackground();
    void ReturnToForeground();

    Scene& scene_;
    bool inBackground_ = false;
    bool justReturned_ = false;
};

}  // namespace engine
