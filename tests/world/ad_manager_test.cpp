/*
 * Checks the advert manager's path from initialisation through a delayed load to showing a house
 * advert, along with the queue that carries calls to the main loop and the parsing of build
 * settings. Creating a manager starts the sequence, and the tests then step game time and read the
 * log, the loaded advert and the scene. Settings and failure options must be in place before the
 * manager is created or its load begins.
 */
#include "world/ad_manager.h"

#include <thread>

#include "platform/ui/button.h"
#include "tests/world/world_fixture.h"

namespace world_test {
namespace {

class AdManagerTest : public WorldTest {
  protected:
    AdManager& Manager(const char* name = "Adverts") {
        return Object(name).AddComponent<AdManager>();
    }
    int Lines(const char* text) const {
        int count = 0;
        for (const LogLine& line : log.lines()) {
            // A line counts once however often it contains the text.
            count += line.text.find(text) != std::string::npos;
        }
        return count;
    }
};

TEST_F(AdManagerTest, LoadsOnceAfterInitialisationAfterItsLatencyOnTheMainLoop) {
    AdManager& manager = Manager();
    EXPECT_EQ(manager._adUnitId, "test-unit") << "from the build settings";
    Frames(1);
    EXPECT_FALSE(log.Contains("Loading the interstitial ad.")) << "initialisation completes "
                                                                  "at the next frame's start";
    Frames(1);
    EXPECT_TRUE(log.Contains("Loading the interstitial ad.", LogLevel::Info));
    // The load began in the second frame, so 0.45 s stops just short of its half second and the
    // next 0.1 s passes it.
    Seconds(0.45f);
    EXPECT_FALSE(manager.interstitialAd) << "the load takes half a second of game time";
    Seconds(0.1f);
    ASSERT_TRUE(manager.interstitialAd);
    EXPECT_TRUE(log.Contains(
        "Interstitial ad loaded with response : house advert \"Test Advert\" for unit test-unit",
        LogLevel::Info));
    // A long further wait shows that a finished load does not start another.
    Seconds(30.0f);
    EXPECT_EQ(Lines("Loading the interstitial ad."), 1) << "one load per manager";
}

TEST_F(AdManagerTest, AFailedLoadIsLoggedWithItsErrorAndNeverRetried) {
    // Set before the manager exists, so its first and only load is the one that fails.
    adverts->options().failLoads = true;
    AdManager& manager = Manager();
    // Twenty seconds is forty times the normal load time, ample for a retry to show up in the log.
    Seconds(20.0f);
    EXPECT_FALSE(manager.interstitialAd);
    EXPECT_TRUE(
        log.Contains("interstitial ad failed to load an ad with error : house advert "
                     "load failed (told to fail)",
                     LogLevel::Error));
    EXPECT_EQ(Lines("Loading the interstitial ad."), 1);
    // With no advert loaded, asking must neither raise the shown count nor create a card.
    manager.ShowAd();
    Frames(1);
    EXPECT_EQ(adverts->shownCount(), 0);
    EXPECT_EQ(scene.Find("House Advert"), nullptr);
}

TEST_F(AdManagerTest, AnEmptyUnitIdFailsTheLoad) {
    // The manager already holds its unit id when it is created, so the changed settings have to be
    // installed first.
    BuildSettings settings = TestBuildSettings();
    settings.adUnitId.clear();
    BuildSettings::Set(settings);
    Manager();
    Seconds(1.0f);
    EXPECT_TRUE(log.Contains("interstitial ad failed to load an ad with error : no advert unit id",
                             LogLevel::Error));
}

TEST_F(AdManagerTest, ShowingBeforeTheLoadCompletesShowsNothing) {
    AdManager& manager = Manager();
    Frames(1);
    // One frame has passed, so even initialisation is not complete, let alone the load.
    manager.ShowAd();
    Frames(1);
    EXPECT_EQ(adverts->shownCount(), 0);
}

TEST_F(AdManagerTest, TheManagerCreatedLastIsTheInstance) {
    AdManager& first = Manager("First");
    // The instance is set during creation, without a frame running, and a later manager replaces
    // the earlier one.
    EXPECT_EQ(AdManager::instance.get(), &first);
    AdManager& second = Manager("Second");
    EXPECT_EQ(AdManager::instance.get(), &second);
    Seconds(1.0f);
    EXPECT_TRUE(first.interstitialAd) << "both load; only the last is reached by the dial pad";
    EXPECT_EQ(Lines("Loading the interstitial ad."), 2);
}

TEST_F(AdManagerTest, TheHouseAdvertShowsAgainOnEveryAskWithACloseButtonAfterItsCountdown) {
    AdManager& manager = Manager();
    Seconds(1.0f);
    // A single load serves all three rounds. Two asks in a round raise the count by one, so it
    // equals the round number.
    for (int ask = 1; ask <= 3; ++ask) {
        manager.ShowAd();
        manager.ShowAd();  // asked again while it is up: still one card
        Frames(1);
        EXPECT_EQ(CountNamed("House Advert"), 1);
        EXPECT_EQ(adverts->shownCount(), ask);
        GameObject& card = *scene.Find("House Advert");
        GameObject& close = card.transform().Find("Card/Close")->gameObject();
        EXPECT_FALSE(close.activeSelf());
        // The two waits bracket a three-second countdown: the button is still hidden at 2.9 s and
        // visible at 3.1 s.
        Seconds(2.9f);
        EXPECT_FALSE(close.activeSelf());
        Seconds(0.2f);
        EXPECT_TRUE(close.activeSelf());
        close.GetComponent<Button>()->onClick.Invoke();
        // The card leaves the scene by the next frame, which the following round needs in order to
        // find a new one.
        Frames(1);
        EXPECT_EQ(scene.Find("House Advert"), nullptr);
    }
}

TEST(MainLoopQueue, CallsPostedFromAnotherThreadRunOnlyWhenDrained) {
    ads::MainLoopQueue queue;
    std::vector<std::thread::id> ranOn;
    std::thread sdkThread([&] {
        for (int i = 0; i < 3; ++i) {
            queue.Post([&] { ranOn.push_back(std::this_thread::get_id()); });
        }
    });
    // Joining first means all three posts are finished and the list can be read without a race. It
    // is still empty, so posting alone runs nothing.
    sdkThread.join();
    EXPECT_TRUE(ranOn.empty());
    queue.Drain();
    ASSERT_EQ(ranOn.size(), 3u);
    for (const std::thread::id id : ranOn) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    // A second drain adds nothing, because calls leave the queue when they run.
    queue.Drain();
    EXPECT_EQ(ranOn.size(), 3u);
}

TEST(BuildSettingsFile, TheGameFileNamesTheUnitKeywordPageAndCards) {
    BuildSettings parsed;
    std::string error;
    ASSERT_TRUE(BuildSettings::Parse(R"({"socialPage": "https://a.example/s",
        "adverts": {"unitId": "u-1", "keyword": "cars", "loadLatency": 2,
                    "cards": [{"title": "T", "body": "B", "color": [1, 0, 0]}]}})",
                                     parsed, error))
        << error;
    EXPECT_EQ(parsed.adUnitId, "u-1");
    EXPECT_EQ(parsed.adKeyword, "cars");
    EXPECT_EQ(parsed.socialPage, "https://a.example/s");
    EXPECT_FLOAT_EQ(parsed.houseAdverts.loadLatency, 2.0f);
    ASSERT_EQ(parsed.houseAdverts.cards.size(), 1u);
    EXPECT_EQ(parsed.houseAdverts.cards[0].title, "T");
    // Input cut off in the middle must fail with a message, and the next case must fail although
    // its JSON is well formed, because a colour component is a string.
    EXPECT_FALSE(BuildSettings::Parse("{\"adverts\": [", parsed, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(BuildSettings::Parse(R"({"adverts": {"cards": [{"color": ["red", 0, 0]}]}})",
                                      parsed, error));
}

}  // namespace
}  // namespace world_test
