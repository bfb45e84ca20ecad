#include "vehicles/crash_sound.h"
#include "content/sounds.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace vehicles_test {
namespace {

// A floating car body that a test sends into a wall at a chosen velocity.
class CrashSoundTest : public VehicleTest {
  protected:
    CrashSoundTest() {
        GameObject& wall = Object("Wall", nullptr, {0, 0, 6});
        wall.AddComponent<BoxCollider>().SetSize({20, 4, 1});
        car = &Object("Car");
        Rigidbody& body = car->AddComponent<Rigidbody>();
        body.SetMass(1200.0f);
        body.SetUseGravity(false);
        car->AddComponent<BoxCollider>().SetSize({1.8f, 1.0f, 4.0f});
        speaker = &Object("CrashSound", &car->transform()).AddComponent<AudioSource>();
        speaker->playOnStart = false;
        crash = &car->AddComponent<CrashSound>();
        crash->source = speaker;
        crash->lightClip = content::Sounds::CarCrash(false);
        crash->heavyClip = content::Sounds::CarCrash(true);
    }
    // The crash heard after driving at `velocity` for a second: its clip, or none.
    std::shared_ptr<AudioClip> Heard(const Vector3& velocity) {
        car->GetComponent<Rigidbody>()->SetVelocity(velocity);
        Seconds(1.0f);
        const auto& voices = speaker->voices();
        return voices.empty() ? nullptr : voices.back().clip;
    }

    GameObject* car = nullptr;
    AudioSource* speaker = nullptr;
    CrashSound* crash = nullptr;
};

TEST_F(CrashSoundTest, TheClosingSpeedPicksNoCrashALightOneOrAHeavyOne) {
    struct Case {
        const char* what;
        Vector3 velocity;
        const std::shared_ptr<AudioClip>* clip;
        float volume;
    };
    const std::shared_ptr<AudioClip> none;
    for (Case c : {Case{"a bump", {0, 0, 2}, &none, 0.0f},
                   Case{"a knock", {0, 0, 6}, &crash->lightClip, 0.3f},
                   Case{"a smash", {0, 0, 16}, &crash->heavyClip, 0.8f}}) {
        SCOPED_TRACE(c.what);
        car->transform().SetPosition({0, 0, 0});
        speaker->Stop();
        EXPECT_EQ(Heard(c.velocity), *c.clip);
        if (*c.clip) {
            ASSERT_EQ(speaker->voices().size(), 1u) << "one impact sounds once";
            EXPECT_NEAR(speaker->voices()[0].gain, c.volume, 0.1f);
        }
    }
}

TEST_F(CrashSoundTest, ScrapingAlongAWallIsNoCrash) {
    // Fast along the wall, slowly into it: the contact comes, the crash does not.
    car->transform().SetPosition({0, 0, 3.3f});
    EXPECT_EQ(Heard({15, 0, 1}), nullptr);
    EXPECT_EQ(crash->crashCount(), 0);
}

}  // namespace
}  // namespace vehicles_test
