#pragma once
#include <string>
#include <vector>

#include "platform/core/core.h"

// An ambient pedestrian: walks the points of the scene's path object (the children of the
// object named `pathName`, in order and round again), starting at the nearest one, and
// removes itself once it is farther than `removeDistance` from the main camera or older than
// `lifetime`, so spawners that never stop keep a bounded crowd. Without a path it walks
// straight ahead. An animator on its object plays the humanoid's walk while it walks (set
// walkSpeed to the walk clip's pace so the feet keep to the ground).
class Pedestrian : public engine::Component {
    SANDBOX_COMPONENT(Pedestrian, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<Pedestrian>& t);

    std::string pathName = "PedestrianPath";
    float walkSpeed = 1.4f;        // metres per second, >= 0
    float turnSpeed = 6.0f;        // per second, heading follow rate, >= 0
    float lifetime = 120.0f;       // seconds
    float removeDistance = 70.0f;  // metres from the main camera
    float arriveDistance = 0.5f;   // metres: a point counts as reached within this

    void OnStart() override;
    void OnUpdate() override;

    float age() const { return age_; }

  private:
    bool ShouldLeave() const;
    void WalkTowards(const engine::Vector3& goal);
    int NearestPoint(const engine::Transform& path) const;

    engine::Handle<engine::Transform> path_;
    int nextPoint_ = 0;
    float age_ = 0.0f;
};
