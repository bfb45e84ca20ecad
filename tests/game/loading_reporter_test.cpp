/*
 * Runs a made-up load against a loading reporter and checks what reaches the terminal and the
 * screen callback. Load does the whole run in its constructor, on a clock it moves by hand, so the
 * tests take no real time and only compare the text and fractions it kept. A last test covers the
 * log's console level.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/loading_reporter.h"
#include "platform/core/log.h"

namespace game {
namespace {

std::string Read(std::FILE* file) {
    // The reporter's writes leave the position at the end of the file, so reading starts with a
    // rewind.
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// A load of `seconds` whose bake reports every 50 ms, heard by a reporter on a fake clock.
struct Load {
    std::string terminal;
    std::vector<float> screenFractions;

    Load(double seconds, bool rewrite) {
        std::FILE* file = std::tmpfile();
        // The reporter's clock reads this variable by reference, so it is declared first and
        // outlives the reporter.
        double now = 100.0;
        LoadingReporter reporter(
            file, rewrite,
            [this](const std::string&, float fraction) { screenFractions.push_back(fraction); },
            [&now] { return now; });
        reporter.Listen();
        {
            engine::Progress::Scope load("Loading game");
            engine::Progress::Scope bake("Baking the navigation mesh");
            for (double t = 0.0; t < seconds; t += 0.05) {
                now = 100.0 + t;
                engine::Progress::Report(static_cast<float>(t / seconds));
            }
            // The clock reaches the full length before the scopes close, because the closing line
            // states the time taken.
            now = 100.0 + seconds;
        }
        terminal = Read(file);
        std::fclose(file);
    }
};

TEST(LoadingReporter, ShortLoadsShowNothing) {
    const Load load(0.45, true);
    EXPECT_EQ(load.terminal, "");
    EXPECT_TRUE(load.screenFractions.empty());
}

TEST(LoadingReporter, ALongLoadShowsAfterHalfASecondAndRedrawsAtMostTenTimesASecond) {
    const Load load(2.0, true);
    // Shown from 0.5 s to 2 s, redrawn every 0.1 s, then once at the end.
    EXPECT_GE(load.screenFractions.size(), 10u);
    // 1.5 s at 0.1 s apart makes 16 draws counting both ends, and the closing one makes 17.
    EXPECT_LE(load.screenFractions.size(), 17u);
    EXPECT_GE(load.screenFractions.front(), 0.25f);
    EXPECT_EQ(load.screenFractions.back(), 1.0f);
    EXPECT_EQ(load.terminal.rfind("\rBaking the navigation mesh...  25 %", 0), 0u) << load.terminal;
    EXPECT_NE(load.terminal.find("\rBaking the navigation mesh...  95 %"), std::string::npos);
    // The closing text is shorter than the progress text it overwrites, so the escape code erases
    // the rest of the line.
    EXPECT_NE(load.terminal.find("\rLoading game: done in 2.0 s\x1b[K\n"), std::string::npos);
}

TEST(LoadingReporter, APipedTerminalGetsAStartAndAnEndLine) {
    const Load load(1.0, false);
    EXPECT_EQ(load.terminal, "Baking the navigation mesh... 50 %\nLoading game: done in 1.0 s\n");
}

TEST(ConsoleLog, TheConsoleLevelHidesLesserLinesButSinksHearThemAll) {
    engine::LogCapture log;
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    ::testing::internal::CaptureStderr();
    engine::Log::Info("Right");
    engine::Log::Warning("a warning");
    engine::Log::Error("an error");
    const std::string console = ::testing::internal::GetCapturedStderr();
    // The level is set through a static call and would carry over into later tests.
    engine::Log::SetConsoleLevel(engine::LogLevel::Info);
    EXPECT_EQ(console, "[warning] a warning\n[error] an error\n");
    EXPECT_EQ(log.lines().size(), 3u);
    engine::LogLevel level;
    EXPECT_TRUE(engine::Log::ParseLevel("error", level));
    EXPECT_EQ(level, engine::LogLevel::Error);
    EXPECT_FALSE(engine::Log::ParseLevel("Info", level));
}

}  // namespace
}  // namespace game
