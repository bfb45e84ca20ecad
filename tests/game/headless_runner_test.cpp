#include <gtest/gtest.h>

#include "game/headless_runner.h"

namespace game {
namespace {

TEST(RunOptions, ParsesTheHeadlessFlags) {
    std::string error;
    auto options =
        ParseRunOptions({"--headless", "--seconds", "2.5", "--scene", "0", "--seed", "42"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_FLOAT_EQ(options->seconds, 2.5f);
    EXPECT_EQ(options->scene, 0);
    EXPECT_EQ(options->seed, 42u);
}

TEST(RunOptions, RefusesBadArguments) {
    const std::vector<std::vector<std::string>> cases = {{"--seconds"},
                                                         {"--seconds", "-1"},
                                                         {"--seconds", "nan"},
                                                         {"--seconds", "3x"},
                                                         {"--scene", "one"},
                                                         {"--seed", ""},
                                                         {"--fly"}};
    for (const auto& arguments : cases) {
        std::string error;
        EXPECT_FALSE(ParseRunOptions(arguments, error)) << arguments[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(HeadlessRun, StepsASceneReproducibly) {
    RunOptions options;
    options.headless = true;
    options.seconds = 1.0f;
    options.scene = 2;
    const RunSummary first = RunHeadless(options);
    const RunSummary second = RunHeadless(options);
    EXPECT_TRUE(first.sceneLoaded);
    EXPECT_EQ(first.frames, 60);
    EXPECT_GT(first.objects, 0u);
    EXPECT_EQ(first.errors, 0);
    EXPECT_EQ(first.objects, second.objects);
    EXPECT_NE(FormatSummary(options, first).find("frames       60"), std::string::npos);
}

TEST(HeadlessRun, TheGameSceneLoadsCleanly) {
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
    const RunSummary summary = RunHeadless(options);
    EXPECT_FALSE(summary.sceneLoaded);
    EXPECT_GE(summary.errors, 1);
}

}  // namespace
}  // namespace game
