/*
 * Checks how agents choose and play their sounds. The first two tests work on the audio asset
 * alone: which array belongs to which kind, and what random and indexed picks return. The others
 * run an agent in the fixture and look at its audio source, at what happens when clips follow each
 * other, and at the warning for a missing asset.
 */
#include "ai_fixture.h"
#include "platform/audio/audio.h"

namespace ai_test {
namespace {

using AudioType = TarvixAISpace::AudioScriptable::AudioType;

// Makes a clip of constant level, since the tests care only about its identity and length: 0.1 s
// at 8000 samples per second is 800 samples.
std::shared_ptr<engine::AudioClip> Tone(const std::string& name, float seconds) {
    return engine::AudioClip::FromSamples(name, std::vector<float>(size_t(seconds * 8000), 0.1f),
                                          8000);
}

TEST(AudioScriptable, EveryKindSelectsItsOwnArray) {
    auto asset = TarvixAISpace::AudioScriptable::Create();
    ASSERT_EQ(asset->audios.size(), 23u);
    const std::pair<AudioType, TarvixAISpace::AudioScriptable::Clips*> table[] = {
        {AudioType::NormalState, &asset->normalState},
        {AudioType::AlertState, &asset->alertState},
        {AudioType::SurprisedState, &asset->surprisedState},
        {AudioType::Attacks, &asset->attacks},
        {AudioType::AttackIdle, &asset->attackIdle},
        {AudioType::MoveToAttack, &asset->moveToAttack},
        {AudioType::Chase, &asset->chase},
        {AudioType::DuringShooting, &asset->duringShooting},
        {AudioType::MoveToShoot, &asset->moveToShoot},
        {AudioType::GoingToCover, &asset->goingToCover},
        {AudioType::ReturningToNormalState, &asset->returningToNormalState},
        {AudioType::Distracted, &asset->distracted},
        {AudioType::DistractionCheckLocation, &asset->distractionCheckLocation},
        {AudioType::SearchStart, &asset->searchStart},
        {AudioType::SearchEnd, &asset->searchEnd},
        {AudioType::ReturnPatrol, &asset->returnPatrol},
        {AudioType::Hit, &asset->hit},
        {AudioType::Death, &asset->death},
        {AudioType::AlertTags, &asset->alertTags},
        {AudioType::Fleeing, &asset->fleeing},
        {AudioType::CompanionIdleAndWander, &asset->companionIdleAndWander},
        {AudioType::CompanionOnFollow, &asset->companionOnFollow},
        {AudioType::CompanionOnStop, &asset->companionOnStop},
    };
    // Counts along the table, which therefore has to list the kinds in the order of their enum
    // values, 0 to 22. A kind inserted in the middle of the enum fails here until the table
    // follows.
    int value = 0;
    for (const auto& [kind, array] : table) {
        EXPECT_EQ(static_cast<int>(kind), value++);
        EXPECT_EQ(&asset->GetAudios(kind), array);
        // Edits after the map was built are seen at once: the map holds the arrays.
        auto clip = Tone("k" + std::to_string(value), 0.1f);
        array->push_back(clip);
        // The pick is random, but with this clip as the array's single entry it can have only one
        // result.
        EXPECT_EQ(asset->GetAudio(kind), clip);
    }
}

TEST(AudioScriptable, RandomAndIndexedPicks) {
    // A fixed seed makes the draws below the same on every run.
    engine::Random::Seed(7);
    auto asset = TarvixAISpace::AudioScriptable::Create();
    EXPECT_EQ(asset->GetAudio(AudioType::Hit), nullptr);  // empty kind
    auto clip = Tone("hit", 0.1f);
    asset->hit = {nullptr, clip};
    int found = 0;
    // Two entries, one of them null, should give the clip in about half of 400 draws. The standard
    // deviation is 10, so the tolerance of 40 is four of them; skipping the null entry would give
    // 400.
    for (int draw = 0; draw < 400; ++draw) {
        found += asset->GetAudio(AudioType::Hit) == clip;
    }
    EXPECT_NEAR(found, 200, 40);  // an empty entry is not skipped over

    asset->attacks = {Tone("a", 0.1f), Tone("b", 0.1f), Tone("c", 0.1f)};
    EXPECT_EQ(asset->GetAudio(AudioType::Attacks, 2), asset->attacks[2]);
    // Indices past the end or below zero give null instead of failing.
    EXPECT_EQ(asset->GetAudio(AudioType::Attacks, 5), nullptr);
    EXPECT_EQ(asset->GetAudio(AudioType::Attacks, -1), nullptr);
    // Index 0 is valid here, but the entry stored there is null.
    EXPECT_EQ(asset->GetAudio(AudioType::Hit, 0), nullptr);
}

TEST_F(AiTest, AnAgentWithoutASourceGetsOneThatDoesNotPlayOnStart) {
    TarvixAI& agent = MakeAgent({-5, 0, -5});
    // One step lets the agent start, which is when it gets its source.
    Run(1);
    auto sources = agent.gameObject().GetComponents<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(agent.agentAudio.get(), sources[0]);
    EXPECT_FALSE(sources[0]->playOnStart);
}

TEST_F(AiTest, PlayAudioNeverRestartsTheSameClipAndCutsAnother) {
    TarvixAI& agent = MakeAgent({-5, 0, -5});
    Run(1);
    auto first = Tone("first", 1.0f);
    auto second = Tone("second", 1.0f);
    EXPECT_FALSE(agent.PlayAudio(nullptr));
    EXPECT_TRUE(agent.PlayAudio(first));
    // Long enough to be well into the clip but short of its 1 s end, so the source is still
    // playing when the same clip is asked for again.
    Run(30);
    const float into = agent.agentAudio->time();
    EXPECT_GT(into, 0.4f);
    // Still reports true, although the clip simply plays on; false was the answer to the null
    // clip.
    EXPECT_TRUE(agent.PlayAudio(first));
    EXPECT_FLOAT_EQ(agent.agentAudio->time(), into);  // not restarted
    EXPECT_TRUE(agent.PlayAudio(second));
    EXPECT_EQ(agent.agentAudio->clip, second);
    EXPECT_NEAR(agent.agentAudio->time(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(agent.CurrentClipLength(), 1.0f);
    agent.StopAudio();
    EXPECT_FALSE(agent.agentAudio->isPlaying());
}

TEST_F(AiTest, AMissingAudioAssetWarnsOnlyWhenAsked) {
    TarvixAI& agent = MakeAgent({-5, 0, -5});
    Run(1);
    // Opened after the first step, so messages from the agent's start do not count.
    engine::LogCapture log;
    EXPECT_TRUE(agent.IsAudioScriptableEmpty());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    // The flag changes only the logging; the answer is the same with and without it.
    agent.warnEmptyAudio = true;
    EXPECT_TRUE(agent.IsAudioScriptableEmpty());
    EXPECT_TRUE(log.Contains(
        "A behaviour checked for an audio scriptable to play an audio but the property was empty.",
        engine::LogLevel::Warning));
    agent.audioScriptable = TarvixAISpace::AudioScriptable::Create();
    // A new asset has no clips yet and still passes: the check asks whether an asset is set, not
    // whether it holds sounds.
    EXPECT_FALSE(agent.IsAudioScriptableEmpty());
}

}  // namespace
}  // namespace ai_test
