/*
 * Checks how the command line becomes run options, how a scene runs without a window, and how
 * recorded input replays. A `Recording` holds a seed, a scene and one entry of input events per
 * frame; `RunReplay` plays it and can write it to a file, and `ReadRecording` loads that file
 * again. Both kinds of run return a `RunSummary`, whose `stateHash` stands for the state reached.
 * Hashes are compared between runs and not with stored values, so the game may change as long as
 * equal runs stay equal.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "game/game_scenes.h"
#include "game/headless_runner.h"
#include "game/state_hash.h"

namespace game {
namespace {

TEST(RunOptions, ParsesTheFlags) {
    std::string error;
    auto options = ParseRunOptions(
        {"--headless", "--seconds", "2.5", "--scene", "0", "--seed", "42", "--size", "1170x540",
         "--log", "info", "--hash", "--record", "run.rec", "--jobs", "3"},
        error);
    // The result may be empty on failure, so this must stop the test before the options are read
    // through it.
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_FLOAT_EQ(options->seconds, 2.5f);
    EXPECT_EQ(options->scene, 0);
    EXPECT_EQ(options->seed, 42u);
    EXPECT_EQ(options->windowWidth, 1170);
    EXPECT_EQ(options->windowHeight, 540);
    EXPECT_EQ(options->logLevel, engine::LogLevel::Info);
    EXPECT_TRUE(options->printHash);
    EXPECT_EQ(options->recordPath, "run.rec");
    EXPECT_EQ(options->jobThreads, 3);
    // The console shows warnings and errors unless asked.
    EXPECT_EQ(ParseRunOptions({}, error)->logLevel, engine::LogLevel::Warning);
}

TEST(RunOptions, RefusesBadArguments) {
    // Besides missing values and unknown words, the table holds numbers that a loose parser would
    // let through. "3x" starts with a valid number, and "nan" would pass a plain test for being
    // below zero, as comparisons with it are false. The last row has two valid options that
    // exclude each other.
    const std::vector<std::vector<std::string>> cases = {{"--seconds"},
                                                         {"--seconds", "-1"},
                                                         {"--seconds", "nan"},
                                                         {"--seconds", "3x"},
                                                         {"--scene", "one"},
                                                         {"--seed", ""},
                                                         {"--fly"},
                                                         {"--size", "10x10"},
                                                         {"--size", "1170"},
                                                         {"--headless", "--size", "big"},
                                                         {"--log", "loud"},
                                                         {"--record"},
                                                         {"--jobs", "0"},
                                                         {"--jobs", "65"},
                                                         {"--jobs", "two"},
                                                         {"--record", "a", "--replay", "b"}};
    for (const auto& arguments : cases) {
        // A fresh string for each case, so that a message left by an earlier one cannot satisfy
        // the check that an error was given.
        std::string error;
        EXPECT_FALSE(ParseRunOptions(arguments, error)) << arguments.back();
        EXPECT_FALSE(error.empty());
    }
}

// The variable overrides the machine's count, the option overrides both; a bad variable is
// ignored.
TEST(RunOptions, JobThreadsComeFromTheOptionTheVariableOrTheMachine) {
    std::string error;
    // The environment belongs to the whole process. A value from the shell would hide the
    // machine's own count, and one left set at the end would reach later tests.
    unsetenv("SANDBOX_JOB_THREADS");
    const int machine = ParseRunOptions({}, error)->jobThreads;
    EXPECT_GE(machine, 1);
    EXPECT_LE(machine, kDefaultJobThreadsCap);
    setenv("SANDBOX_JOB_THREADS", "5", 1);
    EXPECT_EQ(ParseRunOptions({}, error)->jobThreads, 5);
    EXPECT_EQ(ParseRunOptions({"--jobs", "2"}, error)->jobThreads, 2);
    setenv("SANDBOX_JOB_THREADS", "many", 1);
    EXPECT_EQ(ParseRunOptions({}, error)->jobThreads, machine);
    unsetenv("SANDBOX_JOB_THREADS");
}

TEST(RunOptions, HelpListsTheScenesByIndexAndName) {
    std::string error;
    auto options = ParseRunOptions({"--help"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->help);
    const std::string usage = Usage();
    EXPECT_NE(usage.find("usage: sandbox"), std::string::npos);
    for (const SceneInfo& info : SceneCatalog()) {
        // The spaces before the index and the newline after the name make this match a whole
        // entry, so index 1 is not found inside 11.
        EXPECT_NE(usage.find("  " + std::to_string(info.buildIndex) + "  " + info.name + "\n"),
                  std::string::npos)
            << info.name;
    }
}

TEST(HeadlessRun, StepsASceneReproduciblyAndNamesIt) {
    RunOptions options;
    options.headless = true;
    options.seconds = 1.0f;
    options.scene = 2;
    const RunSummary first = RunHeadless(options);
    const RunSummary second = RunHeadless(options);
    EXPECT_TRUE(first.sceneLoaded);
    // One second makes 60 frames, so the run steps at a fixed rate and does not depend on how fast
    // the machine is.
    EXPECT_EQ(first.frames, 60);
    EXPECT_GT(first.objects, 0u);
    EXPECT_EQ(first.errors, 0);
    EXPECT_EQ(first.objects, second.objects);
    const std::string text = FormatSummary(options, first, /*withHash=*/true);
    // The padding is part of the expected text, so changing the width of the summary's columns
    // means changing these strings too.
    EXPECT_NE(text.find("frames       60"), std::string::npos);
    EXPECT_NE(text.find("scene        2 (render check)"), std::string::npos);
    EXPECT_NE(text.find("state hash   " + FormatHash(first.stateHash)), std::string::npos);
    EXPECT_EQ(FormatSummary(options, first, false).find("state hash"), std::string::npos);
}

TEST(HeadlessRun, TheGameSceneLoadsCleanly) {
    // The scene and seed keep their defaults, and `headless` can stay unset because RunHeadless is
    // called directly.
    RunOptions options;
    options.seconds = 0.5f;
    const RunSummary summary = RunHeadless(options);
    EXPECT_TRUE(summary.sceneLoaded);
    EXPECT_GT(summary.objects, 100u);
    EXPECT_EQ(summary.errors, 0);
    EXPECT_EQ(summary.warnings, 0);
}

TEST(HeadlessRun, AnUnknownSceneIsReported) {
    RunOptions options;
    options.seconds = 0.1f;
    options.scene = 99;
    // A refused scene still gives a summary to print; the failure shows in its fields and its
    // error count.
    const RunSummary summary = RunHeadless(options);
    EXPECT_FALSE(summary.sceneLoaded);
    EXPECT_GE(summary.errors, 1);
    EXPECT_NE(FormatSummary(options, summary, false).find("99 (unknown) refused"),
              std::string::npos);
}

// ---------------------------------------------------------------- state hash and replay

using Event = engine::InputDevices::FedEvent;
using Kind = Event::Kind;

// Two seconds of the game scene: walk forward with W, jump, and drag a finger across the
// right half of the screen (the look panel).
Recording WalkAndLook() {
    Recording recording;
    recording.seed = 7;
    recording.scene = 1;
    // Frames start out empty, and only those with input are filled in. W goes down in frame 5 and
    // comes up in frame 90, so the walk spans the jump and the drag.
    recording.frames.resize(120);
    const int w = static_cast<int>(engine::KeyCode::W);
    const int space = static_cast<int>(engine::KeyCode::Space);
    recording.frames[5].events = {{Kind::KeyDown, w, 0, {}}};
    recording.frames[30].events = {{Kind::KeyDown, space, 0, {}}};
    recording.frames[31].events = {{Kind::KeyUp, space, 0, {}}};
    recording.frames[40].events = {{Kind::TouchBegin, 0, 11, {1000, 400}}};
    for (int frame = 41; frame < 70; ++frame) {
        // The finger moves six pixels left a frame: 994 in frame 41, down to 1000 - 6 * 29 = 826
        // in frame 69. It is lifted at that same 826, so the release adds no movement.
        recording.frames[frame].events = {
            {Kind::TouchMove, 0, 11, {1000.0f - 6.0f * (frame - 40), 400}}};
    }
    recording.frames[70].events = {{Kind::TouchEnd, 0, 11, {826, 400}}};
    recording.frames[90].events = {{Kind::KeyUp, w, 0, {}}};
    // Only this frame carries a size. The others keep a width and height of zero, which stands for
    // no change.
    recording.frames[100].width = 1170;  // the window turned phone-shaped
    recording.frames[100].height = 540;
    return recording;
}

// Per process: other checkouts run this suite on the same machine at the same time.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name))
        .string();
}

TEST(StateHash, ASeededRunHashesTheSameEveryTimeInOneProcess) {
    RunOptions options;
    options.seconds = 1.0f;
    options.scene = 2;  // props placed by the seeded generator
    const uint64_t first = RunHeadless(options).stateHash;
    EXPECT_EQ(RunHeadless(options).stateHash, first);
    options.seed = 2;
    // Without a differing seed to compare, a hash that ignored the state would pass the check
    // above.
    EXPECT_NE(RunHeadless(options).stateHash, first);
}

TEST(StateHash, ARecordingReplaysToTheSameHashAndItsInputCounts) {
    const Recording recording = WalkAndLook();
    const RunSummary first = RunReplay(recording);
    ASSERT_TRUE(first.sceneLoaded);
    EXPECT_EQ(first.frames, 120);
    EXPECT_EQ(first.errors, 0);
    EXPECT_EQ(RunReplay(recording).stateHash, first.stateHash);

    // Only the events are dropped. The seed, the scene and the change of window size stay, so a
    // different hash can come only from the input.
    Recording idle = recording;
    for (Recording::Frame& frame : idle.frames) {
        frame.events.clear();
    }
    EXPECT_NE(RunReplay(idle).stateHash, first.stateHash);
}

TEST(StateHash, ARecordedRunReplaysFromItsFileToTheSameHash) {
    // Replaying the walk while recording it writes the file a windowed run would write.
    const std::string path = TempPath("sandbox_replay_test.rec");
    const RunSummary recorded = RunReplay(WalkAndLook(), path);
    Recording read;
    std::string error;
    ASSERT_TRUE(ReadRecording(path, read, error)) << error;
    EXPECT_EQ(read.seed, 7u);
    EXPECT_EQ(read.scene, 1);
    ASSERT_EQ(read.frames.size(), 120u);
    EXPECT_EQ(read.frames[41].events.size(), 1u);
    EXPECT_EQ(read.frames[100].width, 1170);
    EXPECT_EQ(read.frames[100].height, 540);
    EXPECT_EQ(read.frames[101].width, 0);
    // The replay now uses what was read from the file, so a step or touch position altered on the
    // way through text would show here if it reached the game's state.
    EXPECT_EQ(RunReplay(read).stateHash, recorded.stateHash);

    // A headless run records its own frames too.
    RunOptions options;
    options.seconds = 0.5f;
    options.scene = 2;
    options.recordPath = path;
    const RunSummary plain = RunHeadless(options);
    // The same path and the same `read` are used again: half a second gives 30 frames, and none of
    // the earlier 120 may remain.
    ASSERT_TRUE(ReadRecording(path, read, error)) << error;
    EXPECT_EQ(read.frames.size(), 30u);
    EXPECT_EQ(RunReplay(read).stateHash, plain.stateHash);
    std::remove(path.c_str());
}

TEST(StateHash, BrokenRecordingsAreRefusedNamingTheLine) {
    const std::string path = TempPath("sandbox_broken_test.rec");
    const std::string header =
        R"({"sandbox recording":1,"seed":1,"scene":2,"width":1280,"height":720})";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{}", ":1: not a sandbox recording header"},
        {R"({"sandbox recording":1,"seed":1,"scene":2,"width":10,"height":720})", ":1:"},
        {header + "\n" + R"({"step":0.016,"input":[]})" + "\n{\"step\":", ":3:"},
        {header + "\n" + R"({"step":1e400,"input":[]})", ":2:"},
        {header + "\n" + R"({"step":0.016,"input":[["warp",0,0,0,0]]})", ":2:"},
        {header + "\n" + R"({"step":0.016,"input":[],"size":[10,10]})", ":2:"}};
    for (const auto& [text, where] : cases) {
        // The temporary stream replaces the previous case's text and closes at the end of this
        // statement, so the file is complete before it is read.
        std::ofstream(path) << text;
        Recording read;
        std::string error;
        EXPECT_FALSE(ReadRecording(path, read, error)) << text;
        EXPECT_NE(error.find(path + where), std::string::npos) << error;
    }
    std::remove(path.c_str());
    Recording read;
    std::string error;
    // The file has just been removed, so this covers a path with nothing behind it.
    EXPECT_FALSE(ReadRecording(path, read, error));
}

}  // namespace
}  // namespace game
