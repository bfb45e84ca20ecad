#pragma once
#include <memory>

#include "platform/core/component.h"
#include "platform/core/template.h"

// On the bullet template: on its first contact takes InputSystem.Damage from an "Enemy"'s
// TakeDamage or a "Car"'s CarDamage, leaves a bullet hole on anything but an enemy, and
// removes the bullet. A contact reported without points leaves no hole. A HitReceiver on the
// object hit or above it takes the damage too, and gets no hole. The bullet's ImpactSounds,
// when it has them, sound the strike at the contact point by what was hit.
class BulletDetection : public engine::Component {
    SANDBOX_COMPONENT(BulletDetection, engine::Component)

  public:
    std::shared_ptr<engine::Template> BulletHoles;  // the bullet-hole decal

    static void Describe(engine::TypeBuilder<BulletDetection>& type);

    void OnCollisionBegin(const engine::Collision& collision) override;

  private:
    void SoundImpact(const engine::Collision& collision);
    void LeaveHole(const engine::Collision& collision);
};
