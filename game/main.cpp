/*
 * Reads the command line and picks a way to run: replay a recording, play in a window, or step a
 * scene headless. A replay path wins over the other two, and a window that cannot be opened falls
 * through to the headless run. Summaries and hashes go to stdout, while errors and loading
 * progress go to stderr. The exit status is 2 for bad arguments or an unreadable recording and 1
 * when the scene did not load.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game_scenes.h"
#include "game/headless_runner.h"
#include "game/loading_reporter.h"
#include "game/loading_screen.h"
#include "game/recording.h"
#include "game/state_hash.h"
#include "platform/core/app_main.h"
#include "platform/core/core.h"
#include "platform/input/input_devices.h"
#include "platform/render/game_window.h"

namespace {

// Opens the window and runs the game in it; nullopt when no window can be opened.
std::optional<int> RunWindowed(const game::RunOptions& options) {
    engine::WindowOptions window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    std::string error;
    std::unique_ptr<engine::GameWindow> gameWindow = engine::GameWindow::Open(window, error);
    if (!gameWindow) {
        std::fprintf(stderr, "sandbox: no window (%s); running headless\n", error.c_str());
        return std::nullopt;
    }
    // The reporter's callback refers to this screen and to the window. Locals are destroyed in
    // reverse order, so the reporter stops listening before either of them goes.
    game::LoadingScreen loadingScreen;
    game::LoadingReporter loading(
        stderr, isatty(fileno(stderr)) != 0, [&](const std::string& text, float fraction) {
            loadingScreen.Show(text, fraction);
            gameWindow->ShowScreen(loadingScreen, game::LoadingScreen::kBackground);
        });
    loading.Listen();
    game::StartFreshRun(options.seed);
    engine::Scene scene;
    game::InstallSystems(scene, /*windowed=*/true, options.jobThreads);
    game::RegisterScenes();
    std::unique_ptr<game::RecordingWriter> recorder;
    if (!options.recordPath.empty()) {
        // Created after the scene, so it is destroyed before the scene whose input it taps.
        recorder = std::make_unique<game::RecordingWriter>(options.recordPath, options.seed,
                                                           options.scene);
        recorder->Tap(*scene.GetSystem<engine::InputDevices>());
    }
    if (!scene.LoadSceneNow(options.scene)) {
        return 1;
    }
    engine::LoopOptions loop;
    loop.screenshotPath = options.screenshotPath;
    loop.screenshotAfter = options.screenshotAfter;
    const int status = gameWindow->Run(scene, loop);
    // Taken after the loop has ended but while the scene still exists.
    if (options.printHash) {
        std::printf("state hash   %s\n", game::FormatHash(game::HashSceneState(scene)).c_str());
    }
    return status;
}

int Replay(game::RunOptions options) {
    game::Recording recording;
    std::string error;
    if (!game::ReadRecording(options.replayPath, recording, error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return 2;
    }
    // The options are a copy; the recording's scene and seed replace those of the command line so
    // that the summary names what was really played.
    options.scene = recording.scene;
    options.seed = recording.seed;
    const game::RunSummary summary = game::RunReplay(recording, {}, options.jobThreads);
    std::fputs(game::FormatSummary(options, summary, /*withHash=*/true).c_str(), stdout);
    return summary.sceneLoaded ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<game::RunOptions> options = game::ParseRunOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "sandbox: %s\n%s", error.c_str(), game::Usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(game::Usage().c_str(), stdout);
        return 0;
    }
    engine::Log::SetConsoleLevel(options->logLevel);
    if (!options->replayPath.empty()) {
        return Replay(*options);
    }
    if (!options->headless) {
        // Tests whether there is a status, not its value: a windowed run that ends with 0 still
        // returns here.
        if (std::optional<int> status = RunWindowed(*options)) {
            return *status;
        }
    }
    // The empty callback means no loading screen, just the terminal line.
    game::LoadingReporter loading(stderr, isatty(fileno(stderr)) != 0, {});
    loading.Listen();
    const game::RunSummary summary = game::RunHeadless(*options);
    std::fputs(game::FormatSummary(*options, summary, options->printHash).c_str(), stdout);
    return summary.sceneLoaded ? 0 : 1;
}
