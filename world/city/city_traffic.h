#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/template.h"
#include "world/city/city_layout.h"

namespace city {

class TrafficDriver;

// The city's traffic: keeps up to `maxCars` cars driving its lanes around the main camera.
// Cars are spawned out of view (behind the camera, between spawnDistance and removeDistance)
// and removed once they are out of view and farther than removeDistance; crashed cars left
// parked are no longer counted or removed. Choices draw from engine::Random.
class CityTraffic : public engine::Component {
    SANDBOX_COMPONENT(CityTraffic, engine::Component)

  public:
    int maxCars = 12;                       // >= 0
    float spawnDistance = 60.0f;            // metres from the camera, > 0
    float removeDistance = 140.0f;          // metres, > spawnDistance
    float checkInterval = 0.5f;             // seconds between spawn and removal passes, > 0
    std::vector<std::string> carTemplates;  // template files under the data folder
    std::string driverTemplate = "templates/pedestrian.json";  // who gets out after a crash

    // The lanes to drive; kept by the component.
    void SetLayout(const CityLayout& layout);
    const CityLayout& layout() const { return layout_; }

    // A lane leaving the junction `lane` ends at, other than straight back (engine::Random).
    int NextLane(int lane) const;
    // Cars this network drives now.
    int DrivingCount() const;
    // Spawns a car on the lane at once; nullptr when its template is missing.
    TrafficDriver* SpawnOn(int lane, float alongMetres = 6.0f);
    // Where the scene's pedestrians stood at the last pass, for drivers to stop for.
    const std::vector<engine::Vector3>& pedestrianPositions() const { return walkers_; }
    // A crashed car's driver gets out here and walks off.
    void LetDriverOut(const engine::Vector3& at, const engine::Quaternion& rotation);

    void OnUpdate() override;
    void OnFixedUpdate() override;

    static void Describe(engine::TypeBuilder<CityTraffic>& t);

  private:
    void RemoveFarCars(const engine::Vector3& eye, const engine::Vector3& view);
    void SpawnOutOfView(const engine::Vector3& eye, const engine::Vector3& view);
    bool LaneStartClear(const engine::Vector3& point) const;
    const engine::Template* CarTemplate(size_t index);

    CityLayout layout_;
    std::vector<std::vector<int>> lanesFrom_;  // per junction, the lanes leaving it
    std::vector<engine::Handle<TrafficDriver>> drivers_;
    std::vector<std::shared_ptr<engine::Template>> templates_;
    std::shared_ptr<engine::Template> driver_;
    std::vector<engine::Vector3> walkers_;
    float sinceCheck_ = 0.0f;
};

}  // namespace city
