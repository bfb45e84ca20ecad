/*
 * Runs the dial pad from typed text to its result: a spawned car, a gravity switch or nothing. The
 * fixture builds the phone, label, spawn point, advert manager and optional camera rig, then types
 * and dials as a player would. Tests read the outcome from object names in the scene, the advert
 * count and the global gravity. Cars are named by their index in the pad's list, which ties each
 * code's place in the table to the car it must produce.
 */
#include "world/dial_pad.h"

#include "tests/world/world_fixture.h"
#include "vehicles/camera_follow.h"
#include "vehicles/car_door.h"
#include "world/ad_manager.h"

namespace world_test {
namespace {

// A vehicle template reduced to what the dial pad touches: a parked controller whose door
// component sits on child "RightDoor".
std::shared_ptr<Template> TinyCar(const std::string& name) {
    // The controller refers to its door through the child's id, while the tests find the same door
    // by the child's name, so both must stay as they are.
    const Json description = {
        {"name", name},
        {"components",
         {{{"type", "CarController"}, {"enabled", false}, {"carDoor", "#door:CarDoor"}}}},
        {"children",
         {{{"name", "RightDoor"}, {"id", "door"}, {"components", {{{"type", "CarDoor"}}}}}}}};
    return Template::FromJson(description, name + ".json");
}

// A scene with the follow camera rig (named "CameraFollow", with its enter button), the
// advert manager with a loaded advert, and a dial pad with `carCount` tiny car templates.
class DialPadTest : public WorldTest {
  protected:
    // Without the rig, `follow` and `enterButton` stay null and the scene has no object named
    // "CameraFollow".
    void Build(size_t carCount, bool withRig = true) {
        if (withRig) {
            GameObject& rig = Object("CameraFollow");
            follow = &rig.AddComponent<CameraFollow>();
            follow->SetEnabled(false);  // drives nothing here; the doors only refer to it
            enterButton = &Object("DoorButton");
            follow->CarEnterButton = *enterButton;
        }
        Object("Adverts").AddComponent<AdManager>();
        spawnPoint = &Object("SpawnPoint", {5, 2, -3});
        // The turn is there to be ignored: a spawned car is expected at this position but with
        // identity rotation.
        spawnPoint->transform().SetRotation(Quaternion::Euler(0, 90, 0));
        GameObject& phone = Object("Phone");
        number = &Object("Number", {}, &phone.transform()).AddComponent<TextLabel>();
        pad = &phone.AddComponent<DialPad>();
        pad->numberShow = *number;
        pad->carSpawnPoint = *spawnPoint;
        for (size_t i = 0; i < carCount; ++i) {
            pad->cars.push_back(TinyCar("Car " + std::to_string(i)));
        }
        Seconds(1.0f);  // the advert loads
    }
    // Types the text on the pad and presses dial, as the phone's buttons do.
    void DialText(const std::string& text) {
        // AddNumber appends to what is shown, so the old text has to go first; otherwise "1000"
        // after "4000" would read "40001000".
        pad->Clear();
        pad->AddNumber(text);
        scene.Guarded(*pad, "Dial", [this] { pad->Dial(); });
        Frames(1);
    }
    int Spawned() const {
        int count = 0;
        for (const auto& object : scene.objects()) {
            // The bool adds 0 or 1. The space in the prefix keeps "CameraFollow" out of the count,
            // and the door children are named "RightDoor", so a car counts once.
            count += !object->destroyed() && object->name().starts_with("Car ");
        }
        return count;
    }

    CameraFollow* follow = nullptr;
    GameObject* enterButton = nullptr;
    GameObject* spawnPoint = nullptr;
    TextLabel* number = nullptr;
    DialPad* pad = nullptr;
};

// Code i must spawn entry i. Since "Car i" does not exist before its own turn, finding it proves
// that this code made it.
TEST_F(DialPadTest, EveryCodeSpawnsItsCarWiredAtTheSpawnPointAndShowsTheAdvert) {
    Build(20);
    const std::vector<std::string>& codes = DialPad::SpawnCodes();
    ASSERT_EQ(codes.size(), 20u);
    for (size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(codes[i]);
        // Adverts add up over the loop, so each code is measured against the count just before it.
        const int shownBefore = adverts->shownCount();
        DialText(codes[i]);
        GameObject* car = scene.Find("Car " + std::to_string(i));
        ASSERT_NE(car, nullptr);
        EXPECT_TRUE(Vector3::Distance(car->transform().position(), {5, 2, -3}) < 1e-4f);
        EXPECT_TRUE(car->transform().rotation() == Quaternion::identity());
        CarDoor* door = car->transform().Find("RightDoor")->gameObject().GetComponent<CarDoor>();
        EXPECT_EQ(door->CameraFollow.get(), follow);
        EXPECT_EQ(door->UI.get(), enterButton);
        EXPECT_EQ(adverts->shownCount(), shownBefore + 1);
        EXPECT_EQ(number->text, codes[i]) << "the typed text stays";
        // Closes this advert and gives it a frame, so the next code starts without an open card.
        scene.Find("House Advert")->GetComponent<ads::HouseAdvertCard>()->Close();
        Frames(1);
    }
    EXPECT_EQ(Spawned(), 20);
    // None of the twenty car codes may touch gravity; that belongs to 8080 alone.
    EXPECT_TRUE(Physics::gravity() == Vector3(0, -9.81f, 0));
}

// The match is on the exact text, not on its numeric value or a prefix: "01000" and "1000 " differ
// from "1000" by one character, and "80800" merely begins with the gravity code.
TEST_F(DialPadTest, TextsOutsideTheTableDoNothingAndShowNoAdvert) {
    Build(20);
    for (const char* text : {"1000 ", "01000", "", "100", "0000", "80800", "10000", "abcd"}) {
        DialText(text);
        EXPECT_EQ(Spawned(), 0) << '"' << text << '"';
    }
    EXPECT_EQ(adverts->shownCount(), 0);
    EXPECT_TRUE(Physics::gravity() == Vector3(0, -9.81f, 0));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.lines().back().text;
}

// With three cars only table entries 0 to 2 can spawn. 4000 and 4472 lie beyond them and are
// skipped, while 3000 reaches the last car.
TEST_F(DialPadTest, ACodeWithoutACarEntryDoesNothing) {
    Build(3);
    DialText("4000");
    DialText("4472");
    EXPECT_EQ(Spawned(), 0);
    EXPECT_EQ(adverts->shownCount(), 0);
    DialText("3000");
    EXPECT_EQ(Spawned(), 1);
}

// The missing rig does not stop the spawn: the car still appears at its point, but its door
// references stay empty and the advert is left out.
TEST_F(DialPadTest, WithoutCameraFollowTheCarStaysUnwiredAndNoAdvertIsShown) {
    Build(1, /*withRig=*/false);
    DialText("1000");
    GameObject* car = scene.Find("Car 0");
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(Vector3::Distance(car->transform().position(), {5, 2, -3}) < 1e-4f);
    CarDoor* door = car->transform().Find("RightDoor")->gameObject().GetComponent<CarDoor>();
    EXPECT_FALSE(door->CameraFollow);
    EXPECT_FALSE(door->UI);
    EXPECT_EQ(adverts->shownCount(), 0);
}

// Four dials make three cars. The first finds an empty label and does nothing; the other three
// read "2000", because dialling leaves the text in place.
TEST_F(DialPadTest, DialingAgainStacksCarsAtTheSameSpotWithAnAdvertEachTime) {
    Build(2);
    for (int press = 0; press < 3; ++press) {
        scene.Guarded(*pad, "Dial", [this] { pad->Dial(); });
        if (press == 0) {
            EXPECT_EQ(Spawned(), 0) << "nothing typed yet";
            pad->AddNumber("2");
            pad->AddNumber("000");
            scene.Guarded(*pad, "Dial", [this] { pad->Dial(); });
        }
        Frames(1);
        if (GameObject* card = scene.Find("House Advert")) {
            card->GetComponent<ads::HouseAdvertCard>()->Close();
        }
        Frames(1);
    }
    // 2000 is the second code, so the copies carry the name of entry 1.
    EXPECT_EQ(CountNamed("Car 1"), 3);
    EXPECT_EQ(adverts->shownCount(), 3);
    EXPECT_EQ(number->text, "2000");
}

// The same code switches on and off: the first dial gives 1.62 downwards, the second restores
// 9.81.
TEST_F(DialPadTest, MoonGravityTogglesWithoutASpawnOrAnAdvert) {
    Build(20);
    DialText("8080");
    EXPECT_TRUE(pad->moonGravity);
    EXPECT_TRUE(Physics::gravity() == Vector3(0, -1.62f, 0));
    DialText("8080");
    EXPECT_FALSE(pad->moonGravity);
    EXPECT_TRUE(Physics::gravity() == Vector3(0, -9.81f, 0));
    EXPECT_EQ(Spawned(), 0);
    EXPECT_EQ(adverts->shownCount(), 0);
}

// Scene 0 of these tests holds only a dial pad, so a load starts a fresh pad.
bool BuildPadScene(Scene& scene) {
    GameObject& phone = scene.CreateObject("Phone");
    GameObject& number = scene.CreateObject("Number", &phone.transform());
    DialPad& pad = phone.AddComponent<DialPad>();
    pad.numberShow = number.AddComponent<TextLabel>();
    return true;
}

TEST_F(DialPadTest, MoonGravityOutlivesASceneLoadButNotTheRun) {
    SceneList::Register(0, BuildPadScene);
    ASSERT_TRUE(scene.LoadSceneNow(0));
    // Looks the pad up on each call because a load replaces it. Build() is not used in this test,
    // so the fixture's `pad` is null here.
    auto dial = [this](const char* text) {
        DialPad* current = scene.FindObjectOfType<DialPad>();
        current->Clear();
        current->AddNumber(text);
        current->Dial();
        return current;
    };
    EXPECT_TRUE(dial("8080")->moonGravity);
    ASSERT_TRUE(scene.LoadSceneNow(0));
    EXPECT_TRUE(Physics::gravity() == Vector3(0, -1.62f, 0)) << "the world keeps its gravity";
    EXPECT_FALSE(scene.FindObjectOfType<DialPad>()->moonGravity) << "a new pad starts off";
    // The new pad's flag is off while the world is still at 1.62, so this dial turns the flag on
    // and writes the same gravity again. Only the next dial brings back 9.81.
    EXPECT_TRUE(dial("8080")->moonGravity);
    EXPECT_TRUE(Physics::gravity() == Vector3(0, -1.62f, 0)) << "no visible change";
    EXPECT_FALSE(dial("8080")->moonGravity);
    EXPECT_TRUE(Physics::gravity() == Vector3(0, -9.81f, 0));

    // Leaves moon gravity on, so the new scene's physics world has something to reset.
    dial("8080");
    Scene nextRun;
    PhysicsWorld& world = nextRun.AddSystem<PhysicsWorld>();
    EXPECT_TRUE(world.gravity() == Vector3(0, -9.81f, 0)) << "a new run starts at normal gravity";
}

}  // namespace
}  // namespace world_test
