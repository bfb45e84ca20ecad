#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace game {

// Command-line options of the game executable.
struct RunOptions {
    bool help = false;
    bool headless = false;
    float seconds = 10.0f;  // game seconds to run headless, > 0
    int scene = 1;          // build index (0 the menu, 1 the game)
    uint64_t seed = 1;      // global random seed
    float frameTime = 1.0f / 60.0f;
    std::string screenshotPath;    // window only: write this PNG and stop
    float screenshotAfter = 1.0f;  // game seconds before the screenshot, > 0
    std::string windowSize;        // "WIDTHxHEIGHT" (64..8192 each), empty for the default
    int windowWidth = 1280;        // pixels, read from windowSize
    int windowHeight = 720;
    // The least severe log level the console shows; every level is still counted.
    engine::LogLevel logLevel = engine::LogLevel::Warning;
    bool printHash = false;       // print the scene's state hash after the run
    std::string recordPath;       // write a recording of the run here
    std::string replayPath;       // replay this recording headless (it sets seed, scene, size)
    bool scriptedPlayer = false;  // headless: a scripted player and the agent watch
    // Threads for the agents' per-frame work, the main thread included; 1 runs it all on the
    // main thread without a job system. From --jobs, else the variable SANDBOX_JOB_THREADS,
    // else the machine's cores up to kDefaultJobThreadsCap.
    int jobThreads = 1;
};

constexpr int kDefaultJobThreadsCap = 8;
// The machine's default for RunOptions::jobThreads: SANDBOX_JOB_THREADS when it holds a
// count in [1, 64], else the hardware's threads capped at kDefaultJobThreadsCap.
int DefaultJobThreads();

// Parses `--help --headless --seconds S --scene N --seed K --screenshot FILE --after S
// --size WxH --log LEVEL --hash --record FILE --replay FILE --scripted-player --jobs N`;
// nullopt (with
// `error` set) when an argument is unknown or malformed.
std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& arguments,
                                          std::string& error);

// The usage text, with the build list's scenes by index and name.
std::string Usage();

}  // namespace game
