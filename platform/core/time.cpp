/*
 * Serves the clock values from one shared TimeState, switching deltaTime and time to the
 * fixed-step values while inFixedStep is set.
 */
#include "platform/core/time.h"

#include <cmath>

namespace engine {

TimeState& TimeState::Get() {
    static TimeState state;
    return state;
}

namespace Time {

float deltaTime() {
    const TimeState& s = TimeState::Get();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}

float fixedDeltaTime() {
    return TimeState::Get().fixedDeltaTime;
}

float time() {
    const TimeState& s = TimeState::Get();
    return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time);
}

float timeSinceLevelLoad() {
    const TimeState& s = TimeState::Get();
    // Subtracted as doubles, so that only the difference is rounded to float.
    return static_cast<float>(s.time - s.levelLoadTime);
}

int64_t frameCount() {
    return TimeState::Get().frameCount;
}

float timeScale() {
    return TimeState::Get().timeScale;
}

void SetTimeScale(float scale) {
    // Other values are ignored and the old scale stays; 0 is allowed here, but not for the fixed
    // step below.
    if (std::isfinite(scale) && scale >= 0.0f) {
        TimeState::Get().timeScale = scale;
    }
}

void SetFixedDeltaTime(float seconds) {
    if (std::isfinite(seconds) && seconds > 0.0f) {
        TimeState::Get().fixedDeltaTime = seconds;
    }
}

}  // namespace Time
}  // namespace engine
