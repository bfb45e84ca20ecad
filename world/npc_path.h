#pragma once
#include <memory>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/template.h"

// Creates a pedestrian from `NPC` at Waypoints[i] on the first frame after more than ten
// seconds have gathered while its object is active (the spawn frame adds no time). Nothing
// here limits or removes pedestrians: the template brings its own walking and removal.
class NPCPath : public engine::Component {
    SANDBOX_COMPONENT(NPCPath, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<NPCPath>& t);

    float t = 0.0f;  // seconds since the last spawn
    std::vector<engine::Handle<engine::GameObject>> Waypoints;
    int i = 0;  // which entry of Waypoints to spawn at
    std::shared_ptr<engine::Template> NPC;
    engine::Handle<engine::GameObject> NewNPC;  // the pedestrian created last

    static constexpr float kPeriod = 10.0f;  // seconds

    void OnUpdate() override;
};
