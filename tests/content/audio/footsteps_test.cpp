#include <gtest/gtest.h>

#include "content/humanoid_animation.h"
#include "content/sounds.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_file.h"
#include "tests/platform/animation/animation_fixture.h"

namespace engine::testing {
namespace {

// A humanoid with an audio source and footsteps of concrete.
class FootstepsTest : public AnimationTest {
  protected:
    FootstepsTest() {
        source.playOnStart = false;
        steps.clips = content::Sounds::Footsteps(content::Sounds::Surface::Concrete);
    }
    int StepsWhile(const char* state, float seconds) {
        animator.Play(state, 0, 0.0f);
        int before = steps.stepCount();
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f + 0.5f); ++frame) {
            scene.Step(kFrame);
        }
        return steps.stepCount() - before;
    }

    Animator& animator = content::HumanoidAnimation::BuildAnimated(scene, "Walker");
    AudioSource& source = animator.gameObject().AddComponent<AudioSource>();
    Footsteps& steps = animator.gameObject().AddComponent<Footsteps>();
};

TEST_F(FootstepsTest, OneStepSoundsAsEachFootLandsWalkingAndRunning) {
    struct Case {
        const char* state;
        float seconds;
        int steps;
        float loudness;
    };
    // Walking lands a foot every half second, running every 0.35 s, harder.
    for (Case c : {Case{"Walk", 2.0f, 4, 0.4f}, Case{"Run", 1.4f, 4, 1.0f},
                   Case{"Idle", 2.0f, 0, 0.0f}, Case{"Strafe Left", 1.0f, 2, 0.4f}}) {
        SCOPED_TRACE(c.state);
        source.Stop();
        EXPECT_EQ(StepsWhile(c.state, c.seconds), c.steps);
        if (c.steps > 0) {
            ASSERT_FALSE(source.voices().empty());
            EXPECT_NEAR(source.voices().back().gain, c.loudness, 1e-4f);
        }
    }
}

TEST_F(FootstepsTest, CrossFadingGaitsSoundEachStepOnceAndVariantsNeverRepeat) {
    animator.Play("Walk", 0, 0.0f);
    std::vector<std::shared_ptr<AudioClip>> heard;
    float lastStepAt = -1.0f;
    float closest = 10.0f;
    for (int frame = 0; frame < 240; ++frame) {
        if (frame % 40 == 20) {
            animator.CrossFadeInFixedTime(frame % 80 == 20 ? "Run" : "Walk", 0.4f);
        }
        int before = steps.stepCount();
        scene.Step(kFrame);
        if (steps.stepCount() > before) {
            float now = static_cast<float>(TimeState::Get().time);
            closest = std::fmin(closest, now - lastStepAt);
            lastStepAt = now;
            heard.push_back(source.voices().back().clip);
        }
    }
    EXPECT_GE(heard.size(), 8u);
    EXPECT_GE(closest, steps.minInterval);
    for (size_t i = 1; i < heard.size(); ++i) {
        EXPECT_NE(heard[i], heard[i - 1]) << i;
    }
}

TEST_F(FootstepsTest, WithoutClipsOrASourceNothingSounds) {
    steps.clips.clear();
    EXPECT_EQ(StepsWhile("Walk", 1.0f), 0);
    GameObject& bare = scene.CreateObject("bare");
    Footsteps& silent = bare.AddComponent<Footsteps>();
    silent.clips = content::Sounds::Footsteps(content::Sounds::Surface::Grass);
    silent.Footstep(1.0f);
    EXPECT_EQ(silent.stepCount(), 0);
}

TEST_F(FootstepsTest, FootstepsLoadFromSceneFilesWithTheirClipsByName) {
    RegisterAudioComponents();
    content::Sounds::RegisterSounds();
    Json file = Json::parse(R"({"objects": [{"name": "Stepper", "components": [
        {"type": "AudioSource", "playOnStart": false},
        {"type": "Footsteps", "clips": ["Footstep Grass 1", "Footstep Grass 2"],
         "volume": 0.7}]}]})");
    ASSERT_TRUE(SceneFile::Load(scene, file, "walker.json"));
    auto* loaded = scene.Find("Stepper")->GetComponent<Footsteps>();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->clips.size(), 2u);
    loaded->Footstep(0.5f);
    AudioSource* speaker = scene.Find("Stepper")->GetComponent<AudioSource>();
    ASSERT_EQ(speaker->voices().size(), 1u);
    EXPECT_NEAR(speaker->voices()[0].gain, 0.35f, 1e-5f);
}

}  // namespace
}  // namespace engine::testing
