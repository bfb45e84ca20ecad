/*
 * Translates SDL's app events into pausing and resuming the scene, and gates each frame's step on
 * that state. Going to the background pauses the systems first and then releases the graphics
 * context; coming back undoes this in reverse, so the systems resume with a context in place. A
 * repeated event of either kind is ignored.
 */
#include "platform/core/app_lifecycle.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace engine {

bool AppLifecycle::Handle(uint32_t sdlEventType) {
    switch (sdlEventType) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            EnterBackground();
            return true;
        // Nothing resumes yet; the "did" event does the work.
        case SDL_APP_WILLENTERFOREGROUND:
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            ReturnToForeground();
            return true;
        case SDL_APP_LOWMEMORY:
            Log::Info("low memory: dropping caches");
            scene_.NotifyDropCaches();
            return true;
        case SDL_APP_TERMINATING:
            return true;
        default:
            return false;
    }
}

void AppLifecycle::EnterBackground() {
    if (inBackground_) {
        return;  // the "will" and "did" events both arrive
    }
    inBackground_ = true;
    scene_.NotifyAppPaused(true);
    if (contextOwner_ && releaseContext_) {
        Log::Info("background: releasing the graphics context");
        contextOwner_->ReleaseContext();
        contextReleased_ = true;
    }
}

void AppLifecycle::ReturnToForeground() {
    if (!inBackground_) {
        return;
    }
    inBackground_ = false;
    justReturned_ = true;
    // Only a context that was really released is rebuilt.
    if (contextReleased_) {
        contextReleased_ = false;
        Log::Info("foreground: rebuilding the graphics context");
        contextOwner_->RestoreContext();
    }
    scene_.NotifyAppPaused(false);
}

float AppLifecycle::StepFrame(float realSeconds) {
    if (inBackground_) {
        return 0.0f;
    }
    float step = std::clamp(realSeconds, 0.0f, kLongestFrame);
    // After 30 s away the clamp alone would give 0.1; this makes the step 1/60.
    if (justReturned_) {
        step = kResumeFrame;
        justReturned_ = false;
    }
    scene_.Step(step);
    return step;
}

}  // namespace engine
