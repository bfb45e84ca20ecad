#pragma once
#include <cstdint>
#include <string>

#include "platform/core/component.h"

// On a spawned template (a bullet, a bullet hole): removes its object `Seconds` after its
// first frame, and keeps at most `MaxAlive` objects of its `Group` in the scene by removing
// the oldest when a newer one starts. Whatever the player spawns by repeating an action then
// stays bounded. Age is counted here rather than by a delayed removal, so that an earlier
// removal (a bullet that hits something, a hole pushed out by newer ones) still wins.
class Lifetime : public engine::Component {
    SANDBOX_COMPONENT(Lifetime, engine::Component)

  public:
    // ----- template-set fields
    float Seconds = 10.0f;  // seconds of game time, > 0; never removed by age when not finite
    int MaxAlive = 0;       // live objects of the group, >= 0; 0 sets no cap
    std::string Group;      // objects sharing a cap, such as "decal"

    static void Describe(engine::TypeBuilder<Lifetime>& type);

    void OnStart() override;
    void OnUpdate() override;

    // Seconds since the first frame.
    float age() const { return age_; }

  private:
    void RemoveOldestOverCap();

    float age_ = 0.0f;
};
