#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/headless_runner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<game::RunOptions> options = game::ParseRunOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        std::fprintf(stderr, "usage: sandbox [--headless] [--seconds S] [--scene N] [--seed K]\n");
        return 2;
    }
    const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!options->headless && hasDisplay) {
        std::fprintf(stderr, "sandbox: the window is not built yet; running headless\n");
    }
    const game::RunSummary summary = game::RunHeadless(*options);
    std::fputs(game::FormatSummary(*options, summary).c_str(), stdout);
    return summary.sceneLoaded ? 0 : 1;
}
