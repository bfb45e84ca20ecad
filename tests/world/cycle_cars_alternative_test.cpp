/*
 * Checks which car of a list CycleCarsAlternative leaves active at start and after key presses. A
 * fixture builds the cars and runs the frame that starts the component; the tests then press keys
 * and compare the active flags, written as one digit per car.
 */
#include "world/cycle_cars_alternative.h"

#include "tests/world/world_fixture.h"

namespace world_test {
namespace {

class CycleCarsTest : public WorldTest {
  protected:
    CycleCarsAlternative& Build(int carCount) {
        cycle = &Object("Cycle").AddComponent<CycleCarsAlternative>();
        for (int i = 0; i < carCount; ++i) {
            cars.push_back(&Object("Car " + std::to_string(i)));
            // The same order as `cars`, so digit i of Active() is the component's index i.
            cycle->cars.emplace_back(cars.back());
        }
        // The list is filled before this frame, in which the component starts and reads it.
        Frames(1);
        return *cycle;
    }
    // Which cars are active, as a string of 0s and 1s.
    std::string Active() const {
        std::string active;
        for (const GameObject* car : cars) {
            active += car->activeSelf() ? '1' : '0';
        }
        return active;
    }
    CycleCarsAlternative* cycle = nullptr;
    std::vector<GameObject*> cars;
};

TEST_F(CycleCarsTest, StartKeepsOnlyTheDefaultThirdCarActive) {
    Build(4);
    EXPECT_EQ(Active(), "0010");
}

TEST_F(CycleCarsTest, FewerThanThreeCarsStartUnchanged) {
    Build(2);
    EXPECT_EQ(Active(), "11") << "carNumber 2 has no entry: nothing is switched off";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    Tap(KeyCode::Space);
    EXPECT_EQ(Active(), "10") << "the space bar wraps to the first";
}

// Three cars start at index 2, so the first release wraps to index 0.
TEST_F(CycleCarsTest, TheSpaceBarStepsOnOnReleaseAndWraps) {
    Build(3);
    const std::vector<std::string> expected = {"100", "010", "001", "100"};
    for (const std::string& active : expected) {
        input->PressKey(KeyCode::Space);
        Frames(1);
        input->ReleaseKey(KeyCode::Space);
        Frames(1);
        EXPECT_EQ(Active(), active);
    }
}

TEST_F(CycleCarsTest, NumberKeysPickTheirIndexAndKeysWithoutAnEntryChangeNothing) {
    Build(12);
    // Order matters: the brackets expect 11 only because Equals has just selected it.
    const std::vector<std::pair<KeyCode, int>> cases = {
        {KeyCode::Alpha1, 0},       {KeyCode::Alpha9, 8},  {KeyCode::Alpha0, 9},
        {KeyCode::Minus, 10},       {KeyCode::Equals, 11}, {KeyCode::LeftBracket, 11},
        {KeyCode::RightBracket, 11}};
    for (const auto& [key, index] : cases) {
        Tap(key);
        EXPECT_EQ(cycle->carNumber, index);
        std::string active(12, '0');
        active[static_cast<size_t>(index)] = '1';
        EXPECT_EQ(Active(), active);
    }
}

}  // namespace
}  // namespace world_test
