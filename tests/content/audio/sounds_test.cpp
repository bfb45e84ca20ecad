#include <gtest/gtest.h>

#include <cmath>

#include "content/sounds.h"
#include "platform/core/assets.h"

namespace content {
namespace {

using engine::AssetLibrary;
using engine::AudioClip;

TEST(SoundsTest, DemoSoundsAreDeterministicAndInRange) {
    Sounds::RegisterDemoClips();
    struct Case {
        const char* name;
        float length;
    };
    for (Case c : {Case{"Engine Hum", 1.0f}, Case{"Tyre Squeal", 1.0f}, Case{"Gunshot", 0.35f},
                   Case{"Punch", 0.15f}, Case{"Footstep", 0.12f}, Case{"Shell", 0.2f},
                   Case{"Explosion", 1.5f}, Case{"Voice Low", 0.4f}, Case{"Voice High", 0.4f}}) {
        auto clip = AssetLibrary<AudioClip>::Find(c.name);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_NEAR(clip->length(), c.length, 1e-4f) << c.name;
        float peak = 0.0f;
        for (float sample : clip->samples()) {
            peak = std::fmax(peak, std::fabs(sample));
        }
        EXPECT_GT(peak, 0.05f) << c.name;
    }
    EXPECT_EQ(Sounds::Gunshot()->samples(), Sounds::Gunshot()->samples());
    auto hum = Sounds::EngineHum();  // seamless: the end runs into the start
    EXPECT_NEAR(hum->samples().back(), hum->samples().front(), 0.05f);
}

}  // namespace
}  // namespace content
