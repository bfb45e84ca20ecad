#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/game_scenes.h"
#include "platform/ads/ads.h"
#include "platform/animation/humanoid.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "tests/support/sanitizers.h"
#include "world/pedestrian.h"

namespace world_test {
namespace {

using namespace engine;

constexpr int kMinutes = testsupport::kSanitized ? 6 : 60;  // sanitizers run ten times slower

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The player walks a repeating pattern on the keyboard (forward, right, back, left), so it
// stays near the middle of the playground.
void Script(InputDevices& input, int second) {
    static constexpr KeyCode kPattern[] = {KeyCode::W, KeyCode::D, KeyCode::S, KeyCode::A};
    for (KeyCode key : kPattern) {
        input.ReleaseKey(key);
    }
    input.PressKey(kPattern[(second / 6) % 4]);
}

// The playground, where the walk pattern below keeps the player among the pedestrians.
constexpr int kPlaygroundScene = 3;

// An hour of game time in the playground with pedestrians spawning behind the player's view
// and the player walking: the object count stays bounded and no pose goes non-finite. Prints
// the counts every simulated minute.
TEST(WorldSoak, AnHourOfTheGameSceneStaysBounded) {
    TimeState::Get().Reset();
    Random::Seed(7);
    Log::SetStderrEnabled(false);
    LogCapture log;
    Scene scene;
    game::InstallSystems(scene, /*windowed=*/false);
    game::RegisterScenes();
    ASSERT_TRUE(scene.LoadSceneNow(kPlaygroundScene));
    InputDevices& input = *scene.GetSystem<InputDevices>();
    const size_t startObjects = scene.objects().size();
    size_t mostObjects = 0;
    size_t mostPedestrians = 0;
    int nonFinite = 0;
    for (int minute = 1; minute <= kMinutes; ++minute) {
        for (int second = 0; second < 60; ++second) {
            Script(input, (minute - 1) * 60 + second);
            scene.Run(60, 1.0f / 60.0f);
        }
        const size_t pedestrians = scene.FindObjectsOfType<Pedestrian>().size();
        for (const auto& object : scene.objects()) {
            const Transform& transform = object->transform();
            nonFinite += !Finite(transform.position()) || !Finite(transform.rotation());
        }
        mostObjects = std::max(mostObjects, scene.objects().size());
        mostPedestrians = std::max(mostPedestrians, pedestrians);
        std::printf("minute %2d: %zu objects, %zu pedestrians\n", minute, scene.objects().size(),
                    pedestrians);
    }
    EXPECT_EQ(nonFinite, 0);
    EXPECT_GT(mostPedestrians, 0u) << "pedestrians did spawn";
    // Four spawners, one pedestrian each per ten seconds, each living two minutes at most.
    EXPECT_LE(mostPedestrians, 4u * 13u);
    // A pedestrian is its root, the humanoid's bones and its body.
    constexpr size_t kPedestrianObjects = 2 + engine::Humanoid::kBoneCount;
    EXPECT_LE(mostObjects, startObjects + 4 * 13 * kPedestrianObjects + 50);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
    ads::Install(nullptr);
    Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace world_test
