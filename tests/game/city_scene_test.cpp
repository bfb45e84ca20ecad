// The game scene: the city built around the player, its vehicles and its agents.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/core/tarvix_ai.h"
#include "game/city_scene.h"
#include "game/game_scenes.h"
#include "game/headless_runner.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/collider.h"
#include "player/vehicle_rig.h"
#include "world/city/city_layout.h"

namespace {

using namespace engine;

constexpr float kCityFrame = 1.0f / 60.0f;

class CityScene : public ::testing::Test {
  protected:
    CityScene() {
        game::StartFreshRun(7);
        Log::SetStderrEnabled(false);
        game::RegisterScenes();
        game::InstallSystems(scene, /*windowed=*/false);
    }
    ~CityScene() override { Log::SetStderrEnabled(true); }

    static std::string Errors(const LogCapture& log) {
        std::string text;
        for (const LogLine& line : log.lines()) {
            if (line.level == LogLevel::Error) {
                text += line.text + "\n";
            }
        }
        return text;
    }

    Scene scene;
};

TEST_F(CityScene, IsSceneOneAndNamedCity) {
    EXPECT_EQ(game::SceneName(1), "city");
    EXPECT_EQ(game::SceneName(3), "playground");
}

// Two seconds after the load: the player stands on the pavement of the seed's start, the
// parked vehicles rest on their wheels, and every agent stands on the navigation mesh.
TEST_F(CityScene, PlayerVehiclesAndAgentsSettleInTheCity) {
    LogCapture log;
    ASSERT_TRUE(scene.LoadSceneNow(1));
    scene.Run(120, kCityFrame);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << Errors(log);
    city::CitySettings settings;
    settings.seed = game::kCitySeed;
    const city::CityLayout layout = city::GenerateCity(settings);
    const Vector3 player = scene.Find("Player")->transform().position();
    EXPECT_LT(Vector3::Distance(player, layout.playerStart), 1.0f);
    EXPECT_NEAR(player.y, layout.settings.kerbHeight, 0.1f);

    int vehicles = 0;
    for (Dravik::VehicleController* vehicle :
         scene.FindObjectsOfType<Dravik::VehicleController>(true)) {
        const Transform& body = vehicle->transform();
        EXPECT_TRUE(std::isfinite(body.position().y));
        EXPECT_GT(Vector3::Dot(body.up(), Vector3::up()), 0.9f) << vehicle->gameObject().name();
        EXPECT_LT(body.position().y, 2.0f);
        ++vehicles;
    }
    EXPECT_GE(vehicles, 15);

    NavMeshWorld* nav = scene.GetSystem<NavMeshWorld>();
    ASSERT_TRUE(nav->HasMesh());
    int agents = 0;
    for (TarvixAI* agent : scene.FindObjectsOfType<TarvixAI>()) {
        NavMeshHit hit;
        EXPECT_TRUE(
            nav->SamplePosition(agent->transform().position(), hit, 0.3f, NavMeshAreas::kAllAreas))
            << agent->gameObject().name() << " at " << agent->transform().position().x;
        ++agents;
    }
    EXPECT_GE(agents, 10);
}

// A short scripted-free run through the headless runner: the summary names the city.
// What a foot would hear on the city's grounds: pavement concrete, road asphalt, the park's
// lawn and the land round the city grass, a parked car's roof metal.
TEST_F(CityScene, EachGroundSoundsLikeWhatItIsUnderfoot) {
    ASSERT_TRUE(scene.LoadSceneNow(1));
    scene.Run(2, kCityFrame);
    city::CitySettings settings;
    settings.seed = game::kCitySeed;
    const city::CityLayout layout = city::GenerateCity(settings);
    const float kerb = layout.settings.kerbHeight;
    const city::Block* park = nullptr;
    for (const city::Block& block : layout.blocks) {
        park = block.kind == city::BlockKind::Park ? &block : park;
    }
    ASSERT_NE(park, nullptr);
    ASSERT_FALSE(layout.crossings.empty());
    Dravik::VehicleController* car = scene.FindObjectOfType<Dravik::VehicleController>();
    ASSERT_NE(car, nullptr);
    const Vector3 carTop = car->GetComponent<BoxCollider>()->bounds().max();
    GameObject& probe = scene.CreateObject("Probe");
    Footsteps& feet = probe.AddComponent<Footsteps>();
    struct Spot {
        const char* what;
        Vector3 at;
        SoundSurfaceKind sound;
    };
    for (const Spot& spot :
         {Spot{"pavement", layout.playerStart, SoundSurfaceKind::Concrete},
          Spot{"crossing", layout.crossings.front().area.Center(), SoundSurfaceKind::Asphalt},
          Spot{"lawn", park->area.Inset(layout.settings.pavementWidth + 1.0f).Center(kerb + 0.12f),
               SoundSurfaceKind::Grass},
          Spot{"land", {layout.settings.CitySize() * 0.5f + 60.0f, 0, 0}, SoundSurfaceKind::Grass},
          Spot{"car roof",
               {car->transform().position().x, carTop.y, car->transform().position().z},
               SoundSurfaceKind::Metal}}) {
        probe.transform().SetPosition(spot.at + Vector3(0, 0.05f, 0));
        EXPECT_EQ(feet.GroundSurface(), spot.sound) << spot.what;
    }
}

TEST(CityHeadless, ShortRunLoadsCleanlyAndIsSummarised) {
    game::RunOptions options;
    options.headless = true;
    options.seconds = 1.0f;
    options.scene = 1;
    const game::RunSummary summary = game::RunHeadless(options);
    EXPECT_TRUE(summary.sceneLoaded);
    EXPECT_EQ(summary.errors, 0);
    EXPECT_GT(summary.objects, 1000u);
    EXPECT_NE(game::FormatSummary(options, summary, false).find("scene        1 (city)"),
              std::string::npos);
}

}  // namespace

namespace {

// The scripted player fights, dials a car and gets in and out, then takes a parked car down
// the street and gets out: every step of the tour is done, with no stall, no non-finite pose,
// no agent off the mesh outside a ragdoll, and a bounded object count.
TEST(CityRun, AShortScriptedRunTakesTheWholeTourWithoutStallsOrLostAgents) {
    game::RunOptions options;
    options.headless = true;
    options.scene = 1;
    options.seconds = 30.0f;
    options.seed = 3;
    options.scriptedPlayer = true;
    const game::RunSummary summary = game::RunHeadless(options);
    ASSERT_TRUE(summary.sceneLoaded);
    const std::string text = game::FormatSummary(options, summary, false);
    EXPECT_EQ(summary.errors, 0) << text;
    EXPECT_NE(text.find(" 0 stalls, 0 non-finite poses, 0 frames off the mesh"), std::string::npos)
        << text;
    EXPECT_NE(text.find("attack "), std::string::npos) << "agents fight the scripted player\n"
                                                       << text;
    EXPECT_NE(text.find("  tour         fight done"), std::string::npos) << text;
    EXPECT_EQ(text.find("NOT done"), std::string::npos) << text;
    EXPECT_LT(summary.objects, 4000u) << text;
}

}  // namespace
