#include "game/game_scenes.h"
#include "platform/ui/button.h"
#include "player/input_system_manager.h"
#include "tests/world/world_fixture.h"
#include "vehicles/car_controller.h"
#include "world/ad_manager.h"

namespace world_test {
namespace {

using Dravik::INPUTSystemManger::InputSystemManager;

// The game scene as the game loads it, headless.
class DialPadPlaygroundTest : public ::testing::Test {
  protected:
    DialPadPlaygroundTest() {
        TimeState::Get().Reset();
        Random::Seed(7);
        Log::SetStderrEnabled(false);
        SceneFile::SetDataRoot(WORLD_DATA_DIR);
        BuildSettings::Set(BuildSettings::Load());
        game::InstallSystems(scene, /*windowed=*/false);
        game::RegisterScenes();
    }
    ~DialPadPlaygroundTest() override {
        ads::Install(nullptr);
        Log::SetStderrEnabled(true);
    }
    void Seconds(float seconds) { scene.Run(static_cast<int>(seconds * 60.0f + 0.5f), kFrame); }
    GameObject& At(const std::string& path) {
        GameObject* found = scene.Find(path);
        if (!found) {
            throw std::runtime_error("no " + path);
        }
        return *found;
    }
    void Click(const std::string& path) {
        At(path).GetComponent<Button>()->onClick.Invoke();
        Seconds(0.1f);
    }
    // Dials `code` with the phone and puts the phone away; returns the new vehicle.
    GameObject& DialCar(const std::string& code, const std::string& name) {
        Click("PhoneCanvas/PhoneButton");
        for (char digit : code) {
            Click(std::string("PhoneCanvas/DialPad/Key ") + digit);
        }
        Click("PhoneCanvas/DialPad/Key Dial");
        if (GameObject* advert = scene.Find("House Advert")) {
            advert->GetComponent<ads::HouseAdvertCard>()->Close();
        }
        Click("PhoneCanvas/PhoneButton");
        return At(name);
    }
    // Stands the player beside `car`'s right door and presses the shared enter button.
    void Enter(GameObject& car) {
        GameObject& player = At("Player");
        const Transform& door = *car.transform().Find("RightDoor");
        player.GetComponent<CharacterController>()->SetEnabled(false);
        player.transform().SetPosition(door.position() + car.transform().right() * 1.2f -
                                       Vector3(0, door.position().y, 0));
        player.GetComponent<CharacterController>()->SetEnabled(true);
        Seconds(0.5f);
        Click("Canvas/DoorButton");
        Seconds(2.0f);
    }
    Scene scene;
};

TEST_F(DialPadPlaygroundTest, ADialedCarCanBeEnteredAtOnceAndEachSpawnShowsTheAdvert) {
    ASSERT_TRUE(scene.LoadSceneNow(3));
    Seconds(2.5f);  // the advert loads
    ASSERT_TRUE(Require(AdManager::instance).interstitialAd);
    Click("PhoneCanvas/PhoneButton");
    for (const char* digit : {"4", "0", "0", "0"}) {
        Click(std::string("PhoneCanvas/DialPad/Key ") + digit);
    }
    Click("PhoneCanvas/DialPad/Key Dial");
    GameObject* taxi = scene.Find("Taxi");
    ASSERT_NE(taxi, nullptr);
    ASSERT_NE(scene.Find("House Advert"), nullptr) << "the advert follows the spawn";
    At("House Advert").GetComponent<ads::HouseAdvertCard>()->Close();
    Click("PhoneCanvas/PhoneButton");  // put the phone away
    Seconds(2.0f);                     // the taxi settles on its wheels

    // Walk up to its right door: the shared enter button appears for this car.
    GameObject& player = At("Player");
    const Transform& door = *taxi->transform().Find("RightDoor");
    player.GetComponent<CharacterController>()->SetEnabled(false);
    player.transform().SetPosition(door.position() + taxi->transform().right() * 1.2f -
                                   Vector3(0, door.position().y, 0));
    player.GetComponent<CharacterController>()->SetEnabled(true);
    Seconds(0.5f);
    EXPECT_TRUE(At("Canvas/DoorButton").activeSelf());
    EXPECT_EQ(Require(InputSystemManager::Instance).Car.get(), taxi);
    Click("Canvas/DoorButton");
    Seconds(2.0f);
    EXPECT_TRUE(taxi->GetComponent<Dravik::CarController::CarController>()->enabled())
        << "the player drives the new car";

    Click("PhoneCanvas/PhoneButton");
    Click("PhoneCanvas/DialPad/Key Dial");  // the code is still typed: a second taxi
    EXPECT_EQ(scene.FindObjectsOfType<Dravik::CarController::CarController>(true).size(), 4u)
        << "the playground car, the bike and two taxis";
    EXPECT_NE(scene.Find("House Advert"), nullptr) << "shown again";
}

// The cinematic view needs the scene's shot cameras, which a template cannot name; and from
// the press on some camera must stay live, though the view first places its shots after
// the frame's updates.
TEST_F(DialPadPlaygroundTest, ADialedCarShowsTheCinematicViewWithALiveCameraEveryFrame) {
    ASSERT_TRUE(scene.LoadSceneNow(3));
    Seconds(2.5f);
    GameObject& taxi = DialCar("4000", "Taxi");
    Seconds(2.0f);  // it settles on its wheels
    Enter(taxi);
    ASSERT_TRUE(taxi.GetComponent<Dravik::CarController::CarController>()->enabled());

    LogCapture log;
    for (int press = 0; press < 4; ++press) {
        At("Canvas/CarUI/CinematicButton").GetComponent<Button>()->onClick.Invoke();
        ASSERT_NE(Camera::main(), nullptr) << "press " << press;
        for (int frame = 0; frame < 200; ++frame) {
            scene.Run(1, kFrame);
            ASSERT_NE(Camera::main(), nullptr) << "press " << press << ", frame " << frame;
        }
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.lines().front().text;
    const InputSystemManager& panel = Require(InputSystemManager::Instance);
    EXPECT_FALSE(panel.Camera1->activeSelf() || panel.Camera2->activeSelf() ||
                 panel.Camera3->activeSelf())
        << "an even number of presses leaves the follow camera";
}

}  // namespace
}  // namespace world_test
