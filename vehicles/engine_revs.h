#pragma once

#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

// Revs an engine sound with the vehicle's speed: each frame the audio source on this object
// gets the pitch idlePitch + (topPitch - idlePitch) x min(speed / topSpeed, 1), the speed
// being the length of `body`'s velocity (the vehicle's rigid body in the object's parents
// when unset). On a car's idle sound it makes a car driven by anything but the player's
// controller (traffic) and a coasting car sound their speed; the running sound's pitch stays
// the controller's.
class EngineRevs : public engine::Component {
    SANDBOX_COMPONENT(EngineRevs, engine::Component)

  public:
    engine::Handle<engine::Rigidbody> body;
    float idlePitch = 1.0f;  // pitch at a standstill, [0.01, 3]
    float topPitch = 1.8f;   // pitch at topSpeed and above, [0.01, 3]
    float topSpeed = 25.0f;  // metres per second, > 0

    static void Describe(engine::TypeBuilder<EngineRevs>& t);

    void OnUpdate() override;
};
