#pragma once
#include <vector>

#include "platform/core/core.h"

// Keeps four spawn points active only while they lie at least 60 degrees off the camera's
// view direction, measured from this component's own position (so it sits with the player
// or the camera): points in front of the camera are switched off.
class NPCSpawn : public engine::Component {
    SANDBOX_COMPONENT(NPCSpawn, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<NPCSpawn>& t);

    engine::Handle<engine::GameObject> Camera;
    std::vector<engine::Handle<engine::GameObject>> WayPoints;  // entries 0 to 3 are used
    std::vector<float> Angle;   // degrees, per point, the last measured angle
    std::vector<bool> insight;  // per point, whether the last angle was 60 or more

    static constexpr int kPoints = 4;
    static constexpr float kHiddenAngle = 60.0f;  // degrees

    void OnUpdate() override;
};
