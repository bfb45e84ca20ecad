/*
 * Runs a scene without a window, either for a set length of time or from a recording, and turns
 * the outcome into a summary and its printed text. Both ways build a HeadlessRun, load a scene
 * into it, step it and read the totals while the scene still exists. The log capture and wall
 * clock are opened before that block and read after it, so setup and teardown are counted too.
 */
#include "game/headless_runner.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>

#include "game/arena/scripted_run.h"
#include "game/game_scenes.h"
#include "game/state_hash.h"
#include "platform/core/core.h"
#include "platform/input/input_devices.h"
#include "player/input_system.h"

namespace game {
namespace {

using Clock = std::chrono::steady_clock;

// The scene and systems of a headless run, with its recorder when one is asked for.
struct HeadlessRun {
    HeadlessRun(uint64_t seed, int width, int height, const std::string& recordPath, int sceneIndex,
                int jobThreads) {
        // The order matters: the shared state is reset before any system is installed, and the
        // recorder is tapped in before the caller loads a scene or takes a step.
        StartFreshRun(seed);
        InstallSystems(scene, /*windowed=*/false, jobThreads);
        RegisterScenes();
        input = scene.GetSystem<engine::InputDevices>();
        input->SetScreenSize(width, height);
        if (!recordPath.empty()) {
            recorder = std::make_unique<RecordingWriter>(recordPath, seed, sceneIndex);
            recorder->Tap(*input);
        }
    }

    // Frames and game time come from the process-wide clock, which StartFreshRun reset, so they
    // cover this run alone. Components are added onto the summary's count, which has to start at
    // zero.
    void Summarise(RunSummary& summary) const {
        summary.frames = engine::Time::frameCount();
        summary.gameSeconds = engine::Time::time();
        summary.objects = scene.objects().size();
        for (const auto& object : scene.objects()) {
            summary.components += object->components().size();
        }
        summary.stateHash = HashSceneState(scene);
    }

    engine::Scene scene;
    engine::InputDevices* input = nullptr;
    std::unique_ptr<RecordingWriter> recorder;  // declared after the scene: goes first
};

// Called once the run's block has closed, so messages logged while the scene is destroyed are in
// the counts.
void FinishSummary(RunSummary& summary, const engine::LogCapture& log, Clock::time_point begun) {
    summary.wallSeconds = std::chrono::duration<double>(Clock::now() - begun).count();
    summary.errors = log.Count(engine::LogLevel::Error);
    summary.warnings = log.Count(engine::LogLevel::Warning);
}

}  // namespace

void StartFreshRun(uint64_t seed) {
    engine::TimeState::Get().Reset();
    engine::Random::Seed(seed);
    Dravik::InputSystem::InputSystem::ResetToInitialValues();
}

RunSummary RunHeadless(const RunOptions& options) {
    engine::LogCapture log;
    RunSummary summary;
    const auto begun = Clock::now();
    {
        HeadlessRun run(options.seed, options.windowWidth, options.windowHeight, options.recordPath,
                        options.scene, options.jobThreads);
        summary.sceneLoaded = run.scene.LoadSceneNow(options.scene);
        // The short-circuit keeps the script from being attached to a scene that was refused or
        // when none was asked for.
        const bool scripted =
            summary.sceneLoaded && options.scriptedPlayer && AttachScriptedRun(run.scene);
        // Rounds up, so a run is not cut short by a partial frame: 1 second at 0.3 seconds a frame
        // gives 4 frames, and 0 seconds gives none.
        const int frames = static_cast<int>(std::ceil(options.seconds / options.frameTime));
        for (int frame = 0; frame < frames; ++frame) {
            run.scene.Step(options.frameTime);
        }
        run.Summarise(summary);
        // Has to stay inside the block, since it reads the live scene.
        if (scripted) {
            summary.scriptedRun = DescribeScriptedRun(run.scene);
        }
    }
    FinishSummary(summary, log, begun);
    return summary;
}

RunSummary RunReplay(const Recording& recording, const std::string& recordPath, int jobThreads) {
    engine::LogCapture log;
    RunSummary summary;
    const auto begun = Clock::now();
    {
        HeadlessRun run(recording.seed, recording.width, recording.height, recordPath,
                        recording.scene, jobThreads);
        summary.sceneLoaded = run.scene.LoadSceneNow(recording.scene);
        for (const Recording::Frame& frame : recording.frames) {
            // A width of 0 leaves the screen size as it was.
            if (frame.width > 0) {
                run.input->SetScreenSize(frame.width, frame.height);
            }
            // Input goes in before the step, so that the step of the same frame can act on it.
            for (const engine::InputDevices::FedEvent& event : frame.events) {
                run.input->Feed(event);
            }
            // Uses the frame's own recorded length, not a fixed one.
            run.scene.Step(frame.step);
        }
        run.Summarise(summary);
    }
    FinishSummary(summary, log, begun);
    return summary;
}

std::string FormatSummary(const RunOptions& options, const RunSummary& summary, bool withHash) {
    std::ostringstream out;
    out << "Sandbox headless run\n";
    out << "  scene        " << options.scene << " (" << SceneName(options.scene) << ")"
        << (summary.sceneLoaded ? "" : " refused") << "\n";
    out << "  seed         " << options.seed << "\n";
    out << "  frames       " << summary.frames << " at " << options.frameTime * 1000.0f << " ms\n";
    out << "  game time    " << summary.gameSeconds << " s\n";
    out << "  objects      " << summary.objects << " (" << summary.components << " components)\n";
    out << "  log          " << summary.errors << " errors, " << summary.warnings << " warnings\n";
    out << "  wall time    " << summary.wallSeconds * 1000.0 << " ms";
    // Guards the division. With 0.5 s of wall time over 1000 frames this prints 500 ms and 500 us
    // per frame.
    if (summary.frames > 0) {
        out << " (" << summary.wallSeconds * 1e6 / static_cast<double>(summary.frames)
            << " us per frame)";
    }
    out << "\n";
    out << summary.scriptedRun;
    if (withHash) {
        out << "  state hash   " << FormatHash(summary.stateHash) << "\n";
    }
    return out.str();
}

}  // namespace game
