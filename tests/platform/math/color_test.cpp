/*
 * Checks Color's gamma conversion, arithmetic, interpolation and HSV conversion against known
 * values, including the range limits and greys where hue has no meaning.
 */
#include <gtest/gtest.h>

#include "tests/platform/math/math_test_util.h"

namespace engine {
namespace {

TEST(ColorTest, LinearAndGammaConvertColourButNotAlpha) {
    Color c{0.5f, 0.0f, 1.0f, 0.5f};
    Color linear = c.linear();
    // 0.5 is on the curved part of sRGB: ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.21404. Alpha is
    // coverage rather than light and stays 0.5.
    EXPECT_NEAR(linear.r, 0.21404114f, 1e-6f);
    EXPECT_EQ(linear.g, 0.0f);
    EXPECT_NEAR(linear.b, 1.0f, 1e-6f);
    EXPECT_EQ(linear.a, 0.5f);
    EXPECT_EQ(linear.gamma(), c);
}

TEST(ColorTest, ArithmeticAndLerp) {
    // Alpha is added like the other channels and nothing is clamped: 1 + 1 = 2.
    EXPECT_EQ(Color::red() + Color::green(), Color(1, 1, 0, 2));
    EXPECT_EQ(Color::white() * Color(0.5f, 0.25f, 1, 0.5f), Color(0.5f, 0.25f, 1, 0.5f));
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color::gray());
    // The factor is clamped to 0..1, so 4 gives the end colour and -1 below gives the start.
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 4.0f), Color::white());
    EXPECT_EQ(Color::Lerp(Color::clear(), Color::red(), -1.0f), Color::clear());
    EXPECT_EQ(Color(1, 2, 3).a, 1.0f);
}

TEST(ColorTest, HsvRoundTrips) {
    struct Case {
        Color rgb;
        float h;
        float s;
        float v;
    };
    // Hue is a fraction of a full turn. For the last case v is the largest channel, 0.5, and s is
    // (0.5 - 0.25) / 0.5 = 0.5. Grey and black have no hue, and black no saturation either; they
    // report 0.
    const Case cases[] = {
        {Color::red(), 0, 1, 1},
        {Color::yellow(), 1.0f / 6.0f, 1, 1},
        {Color::green(), 1.0f / 3.0f, 1, 1},
        {Color::blue(), 2.0f / 3.0f, 1, 1},
        {Color::magenta(), 5.0f / 6.0f, 1, 1},
        {Color::gray(), 0, 0, 0.5f},
        {Color::black(), 0, 0, 0},
        {{0.5f, 0.25f, 0.25f}, 0, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        float h, s, v;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-6f) << ::testing::PrintToString(c.rgb);
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(v, c.v, 1e-6f);
        EXPECT_EQ(Color::HSVToRGB(c.h, c.s, c.v), c.rgb);
    }
    // Tested one way only: hue 1 wraps to red, but red reads back as hue 0.
    EXPECT_EQ(Color::HSVToRGB(1.0f, 1, 1), Color::red());
}

}  // namespace
}  // namespace engine
