#pragma once
#include <cstdint>
#include <string>

#include "game/recording.h"
#include "game/run_options.h"

namespace game {

// Figures a headless run prints.
struct RunSummary {
    int64_t frames = 0;
    size_t objects = 0;
    size_t components = 0;
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    int errors = 0;
    int warnings = 0;
    bool sceneLoaded = false;
    uint64_t stateHash = 0;   // HashSceneState after the last frame
    std::string scriptedRun;  // the scripted run's lines, when there was one
};

// Puts the process-wide state a run depends on back to its start: game time, the random
// generator (seeded) and the player's input record. Every run begins with it.
void StartFreshRun(uint64_t seed);

// Loads the scene and steps it at a fixed frame time with no window; with a recording
// path it records the run as it goes.
RunSummary RunHeadless(const RunOptions& options);
// Plays a recording back with no window: its seed, scene, screen size, steps and input;
// with a record path it records the replay again.
RunSummary RunReplay(const Recording& recording, const std::string& recordPath = {},
                     int jobThreads = 1);
// The summary lines; the hash line when `withHash`.
std::string FormatSummary(const RunOptions& options, const RunSummary& summary, bool withHash);

}  // namespace game
