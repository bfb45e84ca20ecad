#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

// Command-line options of the game executable.
struct RunOptions {
    bool headless = false;
    float seconds = 10.0f;  // game seconds to run headless, > 0
    int scene = 1;          // build index (0 the menu, 1 the game)
    uint64_t seed = 1;      // global random seed
    float frameTime = 1.0f / 60.0f;
    std::string screenshotPath;    // window only: write this PNG and stop
    float screenshotAfter = 1.0f;  // game seconds before the screenshot, > 0
    std::string windowSize;        // window only: "WIDTHxHEIGHT", empty for the default
};

// Parses `--headless --seconds S --scene N --seed K --screenshot FILE --after S --size WxH`;
// nullopt (with `error` set) when an argument is unknown or malformed.
std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& arguments,
                                          std::string& error);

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
};

// Loads the scene and steps it at a fixed frame time with no window.
RunSummary RunHeadless(const RunOptions& options);
std::string FormatSummary(const RunOptions& options, const RunSummary& summary);

}  // namespace game
