#include "player/lifetime.h"
#include "tests/player/player_fixture.h"

namespace player_test {
namespace {

class LifetimeTest : public ::testing::Test {
  protected:
    LifetimeTest() {
        TimeState::Get().Reset();
        RegisterPlayerComponents();
    }
    Handle<GameObject> Spawn(const std::string& group, float seconds = 1.0f, int cap = 3) {
        GameObject& object = scene.CreateObject(group);
        Lifetime& lifetime = object.AddComponent<Lifetime>();
        lifetime.Seconds = seconds;
        lifetime.MaxAlive = cap;
        lifetime.Group = group;
        return Handle<GameObject>(object);
    }
    void Frames(int count) { scene.Run(count, kFrame); }

    Scene scene;
};

TEST_F(LifetimeTest, NewerObjectsPushOutTheOldestOfTheirGroupAndAllGoWithAge) {
    std::vector<Handle<GameObject>> decals;
    const Handle<GameObject> other = Spawn("other", 0.5f, 1);
    for (int i = 0; i < 5; ++i) {
        decals.push_back(Spawn("decal"));
        Frames(1);
    }
    EXPECT_FALSE(decals[0]);
    EXPECT_FALSE(decals[1]);
    EXPECT_TRUE(decals[2] && decals[3] && decals[4]);
    EXPECT_TRUE(other);  // another group's cap is its own

    // One already on its way out leaves room for a newer one.
    scene.Destroy(*decals[2], 0.5f);
    decals.push_back(Spawn("decal"));
    Frames(1);
    EXPECT_TRUE(decals[3] && decals[4] && decals[5]);

    Frames(40);  // 0.78 s in
    EXPECT_FALSE(other);
    EXPECT_FALSE(decals[2]);
    EXPECT_TRUE(decals[3] && decals[4] && decals[5]);
    Frames(20);  // past 1 s of age for every decal
    EXPECT_FALSE(decals[3] || decals[4] || decals[5]);
}

}  // namespace
}  // namespace player_test
