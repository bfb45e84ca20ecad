#pragma once
#include <cstdint>

namespace engine {

// Game time of the running scene, read by components during their calls. The scene's frame
// loop is the only writer.
namespace Time {
// Seconds of the current frame; inside fixed-step calls it reads the fixed step.
float deltaTime();
// Seconds of one fixed step, > 0 (default 0.02).
float fixedDeltaTime();
// Seconds of game time since the engine started; inside fixed steps the fixed-step clock.
float time();
// Seconds since the current scene was loaded.
float timeSinceLevelLoad();
// Frames completed since the engine started.
int64_t frameCount();
// Scale applied to frame time, >= 0 (1 by default).
float timeScale();
void SetTimeScale(float scale);
void SetFixedDeltaTime(float seconds);
}  // namespace Time

// Writer side of Time, used by the frame loop and tests only.
struct TimeState {
    float deltaTime = 1.0f / 60.0f;
    float unscaledDeltaTime = 1.0f / 60.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    double time = 0.0;
    double fixedTime = 0.0;
    double levelLoadTime = 0.0;
    int64_t frameCount = 0;
    bool inFixedStep = false;

    // Float frame times add up with rounding; a due time this close counts as reached.
    static constexpr double kDueEpsilon = 1e-6;

    static TimeState& Get();
    void Reset() { *this = TimeState{}; }
};

}  // namespace engine
