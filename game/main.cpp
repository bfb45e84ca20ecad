#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game/game_scenes.h"
#include "game/headless_runner.h"
#include "platform/core/core.h"
#include "platform/render/game_window.h"

namespace {

// Opens the window and runs the game in it; nullopt when no window can be opened.
std::optional<int> RunWindowed(const game::RunOptions& options) {
    engine::WindowOptions window;
    if (!options.windowSize.empty() && !engine::ParseWindowSize(options.windowSize, window)) {
        std::fprintf(stderr, "sandbox: --size wants WIDTHxHEIGHT (64..8192), got %s\n",
                     options.windowSize.c_str());
        return 2;
    }
    std::string error;
    std::unique_ptr<engine::GameWindow> gameWindow = engine::GameWindow::Open(window, error);
    if (!gameWindow) {
        std::fprintf(stderr, "sandbox: no window (%s); running headless\n", error.c_str());
        return std::nullopt;
    }
    engine::TimeState::Get().Reset();
    engine::Random::Seed(options.seed);
    engine::Scene scene;
    game::InstallSystems(scene, /*windowed=*/true);
    game::RegisterScenes();
    if (!scene.LoadSceneNow(options.scene)) {
        return 1;
    }
    engine::LoopOptions loop;
    loop.screenshotPath = options.screenshotPath;
    loop.screenshotAfter = options.screenshotAfter;
    return gameWindow->Run(scene, loop);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<game::RunOptions> options = game::ParseRunOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        std::fprintf(stderr,
                     "usage: sandbox [--headless] [--seconds S] [--scene N] [--seed K]\n"
                     "               [--screenshot FILE --after S] [--size WxH]\n");
        return 2;
    }
    if (!options->headless) {
        if (std::optional<int> status = RunWindowed(*options)) {
            return *status;
        }
    }
    const game::RunSummary summary = game::RunHeadless(*options);
    std::fputs(game::FormatSummary(*options, summary).c_str(), stdout);
    return summary.sceneLoaded ? 0 : 1;
}
