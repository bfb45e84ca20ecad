/*
 * Presses each quality button through a member function pointer and reads back the global quality
 * level, then sets levels directly, including one that does not exist.
 */
#include "platform/render/quality.h"
#include "tests/world/world_fixture.h"
#include "world/graphics_set.h"

namespace world_test {
namespace {

class QualityButtonsTest : public WorldTest {
  protected:
    // The level is global, so it is set to 1 again for later tests.
    ~QualityButtonsTest() override { QualitySettings::SetQualityLevel(1); }
};

TEST_F(QualityButtonsTest, BestGoodFantasticAreLevelsZeroOneTwo) {
    GraphicsSet& buttons = Object("Buttons").AddComponent<GraphicsSet>();
    QualitySetting& setting = buttons.gameObject().AddComponent<QualitySetting>();
    // The order 2, 0, 1 makes each press after the first change the level.
    const std::vector<std::pair<void (GraphicsSet::*)(), int>> cases = {
        {&GraphicsSet::Fantastic, 2}, {&GraphicsSet::Best, 0}, {&GraphicsSet::Good, 1}};
    for (const auto& [press, level] : cases) {
        (buttons.*press)();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), level);
    }
    setting.SetQuality(0);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    // A level that does not exist leaves the current 0 in place and logs a warning.
    setting.SetQuality(3);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_TRUE(log.Contains("no quality level 3", LogLevel::Warning));
}

}  // namespace
}  // namespace world_test
