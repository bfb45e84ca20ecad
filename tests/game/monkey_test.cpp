// The monkey over every scene of the build list, a bounded count of events each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/monkey.h"
#include "tests/support/readable_param_name.h"
#include "tests/support/sanitizers.h"
#include "world/settings.h"

namespace game {

void PrintTo(const SceneInfo& info, std::ostream* out) {
    *out << "scene " << info.buildIndex << " " << info.name;
}

namespace {

using monkey::Counts;
using monkey::Monkey;

// Events per scene, fewer under the sanitizers to keep the run to seconds;
// SANDBOX_MONKEY_EVENTS sets it for a longer local run.
int EventBudget() {
    constexpr int kDefault = testsupport::kSanitized ? 100 : 400;
    const char* text = std::getenv("SANDBOX_MONKEY_EVENTS");
    const int events = text ? std::atoi(text) : 0;
    return events > 0 ? events : kDefault;
}

// Quiets the console and stubs the address opener for the monkey's runs.
class MonkeyFixture {
  protected:
    MonkeyFixture() {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        opener_ = Settings::urlOpener;
        Settings::urlOpener = [this](const std::string& url) {
            openedUrls_.push_back(url);
            return true;
        };
    }
    ~MonkeyFixture() {
        Settings::urlOpener = opener_;
        engine::Log::SetConsoleLevel(engine::LogLevel::Info);
    }
    std::function<bool(const std::string&)> opener_;
    std::vector<std::string> openedUrls_;
};

class MonkeyTest : public MonkeyFixture, public ::testing::TestWithParam<SceneInfo> {};
class MonkeyMenuTest : public MonkeyFixture, public ::testing::Test {};

TEST_P(MonkeyTest, PlaysTheSceneWithoutAFault) {
    const SceneInfo& info = GetParam();
    Monkey monkey(info.buildIndex, 1000u + static_cast<uint32_t>(info.buildIndex));
    ASSERT_TRUE(monkey.loaded()) << info.name;
    const int budget = EventBudget();
    for (int event = 0; event < budget && monkey.Act(); ++event) {
    }
    const Counts& counts = monkey.counts();
    std::printf(
        "monkey over scene %d (%s): %d events (%d taps, %d joystick drags, %d panel drags, %d "
        "door walks, %d codes dialled; %d fire and %d door presses) in %d frames; at most %zu "
        "objects besides %zu of dialled vehicles; %zu addresses opened\n",
        info.buildIndex, info.name.c_str(), counts.events(), counts.taps, counts.joystickDrags,
        counts.panelDrags, counts.doorWalks, counts.dials, counts.fires, counts.doorPresses,
        counts.frames, counts.mostObjects,
        monkey.scene().objects().size() - monkey.CountedObjects(), openedUrls_.size());
    EXPECT_EQ(monkey.fault(), "") << "after " << counts.events() << " events, frame "
                                  << counts.frames;
}

// The menu's own controls (sliders, quality buttons, the studio page) with the scene buttons
// left alone; the studio page's address reaches the stubbed opener only.
TEST_F(MonkeyMenuTest, PlaysTheMenuAloneWithoutAFault) {
    Monkey monkey(0, 77);
    ASSERT_TRUE(monkey.loaded());
    monkey.avoidButtons = {"Play", "Arena", "AiSamples"};
    const int budget = EventBudget();
    for (int event = 0; event < budget && monkey.Act(); ++event) {
    }
    EXPECT_EQ(monkey.fault(), "");
    EXPECT_EQ(monkey.scene().buildIndex(), 0);
    EXPECT_GT(monkey.counts().panelDrags, 0);
    ASSERT_FALSE(openedUrls_.empty());
    EXPECT_EQ(openedUrls_.front().rfind("https://", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryScene, MonkeyTest, ::testing::ValuesIn(SceneCatalog()),
                         testsupport::ReadableParamName());

}  // namespace
}  // namespace game
