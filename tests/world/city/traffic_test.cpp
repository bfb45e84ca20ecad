#include <cmath>
#include <set>

#include "content/register_content.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "player/input_system.h"
#include "player/vehicle_rig.h"
#include "tests/world/world_fixture.h"
#include "world/city/city_builder.h"
#include "world/city/city_traffic.h"
#include "world/city/register_city_components.h"
#include "world/city/traffic_driver.h"
#include "world/pedestrian.h"

namespace world_test {
namespace {

using city::TrafficDriver;

// A small city with its traffic network and no camera, so nothing spawns by itself: each
// test puts its own car on a lane.
class TrafficTest : public WorldTest {
  protected:
    TrafficTest() {
        RegisterAnimationComponents();
        RegisterAudioComponents();
        content::RegisterContent();
        city::RegisterCityComponents();
        scene.AddSystem<AnimationSystem>();
        scene.AddSystem<AudioMixer>();
        Dravik::InputSystem::InputSystem::ResetToInitialValues();
        city::CitySettings settings;
        settings.seed = 4;
        settings.blocksPerSide = 4;
        layout = city::GenerateCity(settings);
        city::BuildCity(scene, layout);
        traffic = &scene.CreateObject("Traffic").AddComponent<city::CityTraffic>();
        traffic->carTemplates = {"templates/car_sedan.json"};
        traffic->SetLayout(layout);
    }
    ~TrafficTest() override { Dravik::InputSystem::InputSystem::ResetToInitialValues(); }

    // An inner lane along z, so the car starts well inside the city.
    int InnerLane() const {
        for (size_t i = 0; i < layout.lanes.size(); ++i) {
            const city::Lane& lane = layout.lanes[i];
            if (std::abs(lane.from.x) < 40.0f && lane.to.z > lane.from.z) {
                return static_cast<int>(i);
            }
        }
        return 0;
    }
    float Speed(const TrafficDriver& driver) const {
        return driver.gameObject().GetComponent<Rigidbody>()->velocity().magnitude();
    }
    bool OnRoad(const Vector3& p) const { return layout.BlockAt(p.x, p.z) == nullptr; }

    city::CityLayout layout;
    city::CityTraffic* traffic = nullptr;
};

// Down the lane, through junctions onto other lanes, always on the road and upright; its
// door trigger and parking brake stay off while it drives.
TEST_F(TrafficTest, FollowsLanesThroughJunctions) {
    TrafficDriver* driver = traffic->SpawnOn(InnerLane());
    ASSERT_NE(driver, nullptr);
    const Vector3 start = driver->transform().position();
    std::set<int> lanes;
    for (int second = 0; second < 40; ++second) {
        Seconds(1.0f);
        const Transform& car = driver->transform();
        ASSERT_TRUE(OnRoad(car.position())) << "second " << second;
        ASSERT_GT(Vector3::Dot(car.up(), Vector3::up()), 0.9f);
        lanes.insert(driver->lane());
    }
    EXPECT_GT(Vector3::Distance(driver->transform().position(), start), 40.0f);
    EXPECT_GE(lanes.size(), 3u);
    EXPECT_EQ(driver->state(), TrafficDriver::State::Driving);
    EXPECT_FALSE(driver->gameObject().GetComponentInChildren<Dravik::VehicleDoor>(true)->enabled());
    EXPECT_FALSE(driver->gameObject().GetComponent<Dravik::VehicleParkingBrake>()->enabled());
    EXPECT_GT(Speed(*driver), 2.0f);
}

// Something in the lane (a body on another layer, as agents and the player are) stops it
// short; once it goes, the car drives on.
TEST_F(TrafficTest, StopsForWhatIsInTheLaneAndGoesOnWhenItLeaves) {
    const int lane = InnerLane();
    TrafficDriver* driver = traffic->SpawnOn(lane);
    const city::Lane& path = layout.lanes[lane];
    const Vector3 ahead = path.from + (path.to - path.from).normalized() * 30.0f;
    GameObject& obstacle = Object("Obstacle", ahead + Vector3(0, 0.9f, 0));
    obstacle.AddComponent<BoxCollider>().SetSize({1.0f, 1.8f, 1.0f});
    Seconds(10.0f);
    EXPECT_TRUE(driver->blocked());
    EXPECT_LT(Speed(*driver), 0.5f);
    const float gap = Vector3::Distance(driver->transform().position(), ahead);
    EXPECT_GT(gap, 2.5f);
    EXPECT_LT(gap, 12.0f);
    scene.Destroy(obstacle);
    Seconds(4.0f);
    EXPECT_FALSE(driver->blocked());
    EXPECT_GT(Speed(*driver), 2.0f);
}

// A pedestrian without a collider of its own: the traffic still stops for it.
TEST_F(TrafficTest, StopsForAPedestrianInTheLane) {
    const int lane = InnerLane();
    TrafficDriver* driver = traffic->SpawnOn(lane);
    const city::Lane& path = layout.lanes[lane];
    GameObject& walker = Object("Walker", path.from + (path.to - path.from).normalized() * 28.0f);
    walker.AddComponent<Pedestrian>().walkSpeed = 0.0f;
    Seconds(10.0f);
    EXPECT_TRUE(driver->blocked());
    EXPECT_LT(Speed(*driver), 0.5f);
}

// A hard hit stops the car; its driver gets out and walks off, and the car is left to take.
TEST_F(TrafficTest, AHardHitStopsItAndTheDriverGetsOut) {
    TrafficDriver* driver = traffic->SpawnOn(InnerLane());
    Seconds(4.0f);
    const int walkersBefore = static_cast<int>(scene.FindObjectsOfType<Pedestrian>().size());
    engine::Collision hit;
    hit.relativeVelocity = {0, 0, -12.0f};
    driver->OnCollisionBegin(hit);
    EXPECT_EQ(driver->state(), TrafficDriver::State::Crashed);
    EXPECT_EQ(traffic->DrivingCount(), 0);
    Seconds(1.0f);
    EXPECT_FALSE(driver->gameObject().GetComponentInChildren<Dravik::VehicleDoor>(true)->enabled());
    Seconds(4.0f);
    EXPECT_EQ(driver->state(), TrafficDriver::State::Parked);
    EXPECT_LT(Speed(*driver), 0.5f);
    EXPECT_TRUE(driver->gameObject().GetComponentInChildren<Dravik::VehicleDoor>(true)->enabled());
    EXPECT_TRUE(driver->gameObject().GetComponent<Dravik::VehicleParkingBrake>()->enabled());
    EXPECT_EQ(static_cast<int>(scene.FindObjectsOfType<Pedestrian>().size()), walkersBefore + 1);
}

}  // namespace
}  // namespace world_test
