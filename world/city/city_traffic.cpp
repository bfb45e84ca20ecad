/*
 * Keeps a city populated with cars near the main camera. Every fixed step records where the
 * pedestrians stand, for the drivers to read; on a timer, the frame update first removes distant
 * unseen cars and then tries to add one. Spawning picks a random template, places it on a lane and
 * attaches a driver, which later calls back for its next lane and, after a crash, for someone to
 * step out. The layout must be set first, since the lanes and the per-junction index come from it.
 */
#include "world/city/city_traffic.h"

#include <algorithm>

#include "platform/core/field_codecs.h"
#include "platform/core/template.h"
#include "platform/render/camera.h"
#include "world/city/traffic_driver.h"
#include "world/pedestrian.h"
#include "world/vehicle_wiring.h"

namespace city {
namespace {

using engine::Vector3;

constexpr float kSpawnClearance = 12.0f;  // metres free around a new car
constexpr float kSpawnLift = 0.7f;        // dropped onto its wheels from this high
// Compared with the dot product of two unit vectors: 0.2 is about 78 degrees off the view
// direction, so points well to the side count as in view too.
constexpr float kBehindView = 0.2f;       // cosine: spawn points beyond this are in view

}  // namespace

void CityTraffic::Describe(engine::TypeBuilder<CityTraffic>& t) {
    t.Field("maxCars", &CityTraffic::maxCars)
        .Field("spawnDistance", &CityTraffic::spawnDistance)
        .Field("removeDistance", &CityTraffic::removeDistance)
        .Field("checkInterval", &CityTraffic::checkInterval)
        .Field("carTemplates", &CityTraffic::carTemplates)
        .Field("driverTemplate", &CityTraffic::driverTemplate);
}

void CityTraffic::SetLayout(const CityLayout& layout) {
    layout_ = layout;
    // Rebuilt from empty, so no lane index of an earlier layout survives; each fromJunction must
    // be a valid index into junctionCenters.
    lanesFrom_.assign(layout_.junctionCenters.size(), {});
    for (size_t i = 0; i < layout_.lanes.size(); ++i) {
        lanesFrom_[layout_.lanes[i].fromJunction].push_back(static_cast<int>(i));
    }
}

int CityTraffic::NextLane(int lane) const {
    const Lane& current = layout_.lanes[lane];
    std::vector<int> choices;
    for (int candidate : lanesFrom_[current.toJunction]) {
        if (layout_.lanes[candidate].toJunction != current.fromJunction) {
            choices.push_back(candidate);
        }
    }
    if (choices.empty()) {
        // Needs at least one lane leaving the junction, as front() on an empty list is undefined.
        return lanesFrom_[current.toJunction].front();  // a dead end: turn round
    }
    return choices[engine::Random::Range(0, static_cast<int>(choices.size()))];
}

int CityTraffic::DrivingCount() const {
    return static_cast<int>(std::count_if(drivers_.begin(), drivers_.end(), [](const auto& d) {
        return d && d->state() == TrafficDriver::State::Driving;
    }));
}

const engine::Template* CityTraffic::CarTemplate(size_t index) {
    // Sized here because carTemplates can be filled in after construction; a load that gave
    // nothing leaves its slot empty and is tried again next time.
    templates_.resize(carTemplates.size());
    if (!templates_[index]) {
        templates_[index] = engine::Template::FromFile(carTemplates[index]);
    }
    return templates_[index].get();
}

TrafficDriver* CityTraffic::SpawnOn(int lane, float alongMetres) {
    if (carTemplates.empty() || lane < 0 || lane >= static_cast<int>(layout_.lanes.size())) {
        return nullptr;
    }
    const Lane& path = layout_.lanes[lane];
    const Vector3 direction = (path.to - path.from).normalized();
    const auto kind =
        static_cast<size_t>(engine::Random::Range(0, static_cast<int>(carTemplates.size())));
    const engine::Template* car = CarTemplate(kind);
    if (!car) {
        return nullptr;
    }
    engine::GameObject* spawned =
        car->Instantiate(scene(), path.from + direction * alongMetres + Vector3(0, kSpawnLift, 0),
                         engine::Quaternion::LookRotation(direction));
    if (!spawned) {
        return nullptr;
    }
    if (scene().Find("CameraFollow")) {
        WireVehicleToScene(scene(), *spawned);  // so it can be taken once its driver is out
    }
    auto& driver = spawned->AddComponent<TrafficDriver>();
    driver.Begin(*this, lane);
    // From here the car counts toward maxCars and takes part in the removal and clearance checks.
    drivers_.emplace_back(&driver);
    return &driver;
}

void CityTraffic::LetDriverOut(const Vector3& at, const engine::Quaternion& rotation) {
    if (!driver_) {
        driver_ = engine::Template::FromFile(driverTemplate);
    }
    if (driver_) {
        driver_->Instantiate(scene(), at, rotation);
    }
}

void CityTraffic::OnFixedUpdate() {
    walkers_.clear();
    // One scene search a step serves all the drivers.
    for (Pedestrian* walker : scene().FindObjectsOfType<Pedestrian>()) {
        walkers_.push_back(walker->transform().position());
    }
}

void CityTraffic::OnUpdate() {
    sinceCheck_ += engine::Time::deltaTime();
    const engine::Camera* camera = engine::Camera::main();
    // Time keeps adding up while there is no camera or no lane, so a pass that fell due meanwhile
    // runs as soon as both exist.
    if (sinceCheck_ < checkInterval || !camera || layout_.lanes.empty()) {
        return;
    }
    sinceCheck_ = 0.0f;
    const Vector3 eye = camera->transform().position();
    const Vector3 view = camera->transform().forward();
    // Removal comes first, so a car taken away here can be replaced in the same pass.
    RemoveFarCars(eye, view);
    SpawnOutOfView(eye, view);
}

// Cars still driving that are far off and out of view go; crashed and parked cars stay.
void CityTraffic::RemoveFarCars(const Vector3& eye, const Vector3& view) {
    for (auto& driver : drivers_) {
        if (!driver || driver->state() != TrafficDriver::State::Driving) {
            continue;
        }
        const Vector3 offset = driver->transform().position() - eye;
        const bool inView = Vector3::Dot(offset.normalized(), view) > kBehindView;
        if (offset.magnitude() > removeDistance && !inView) {
            scene().Destroy(driver->gameObject());
            driver = {};
        }
    }
    // Crashed and parked cars are dropped from the list but not destroyed, so they stay in the
    // scene.
    drivers_.erase(std::remove_if(drivers_.begin(), drivers_.end(),
                                  [](const auto& d) {
                                      return !d || d->state() != TrafficDriver::State::Driving;
                                  }),
                   drivers_.end());
}

// One car a pass, on a lane starting behind the camera at a distance with nothing near.
void CityTraffic::SpawnOutOfView(const Vector3& eye, const Vector3& view) {
    if (DrivingCount() >= maxCars) {
        return;
    }
    const int lanes = static_cast<int>(layout_.lanes.size());
    // With the default distances, a lane start 100 metres straight behind the camera (cosine -1)
    // qualifies if it is clear, while one 40 metres away is too near. If all eight tries fail, the
    // next pass tries again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int lane = engine::Random::Range(0, lanes);
        const Vector3 start = layout_.lanes[lane].from;
        const Vector3 offset = start - eye;
        const float distance = offset.magnitude();
        if (distance < spawnDistance || distance > removeDistance ||
            Vector3::Dot(offset.normalized(), view) > kBehindView || !LaneStartClear(start)) {
            continue;
        }
        SpawnOn(lane);
        return;
    }
}

bool CityTraffic::LaneStartClear(const Vector3& point) const {
    for (const auto& driver : drivers_) {
        if (driver && Vector3::Distance(driver->transform().position(), point) < kSpawnClearance) {
            return false;
        }
    }
    return true;
}

}  // namespace city
