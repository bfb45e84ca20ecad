#pragma once
#include "platform/core/component.h"
#include "platform/core/layers.h"

namespace game {

// The blow of the player's punch, which the punch animation alone does not deliver: `landDelay`
// seconds after a punch starts, every HitReceiver within `radius` of a point `reach` metres in
// front of the player's chest takes `damage`, once per punch, and the player root's
// ImpactSounds, when it has them, sound each blow where it lands. On the player root.
class PlayerPunch : public engine::Component {
    SANDBOX_COMPONENT(PlayerPunch, engine::Component)

  public:
    float damage = 20.0f;      // health points per punch, >= 0
    float reach = 0.9f;        // metres in front of the player, >= 0
    float radius = 0.7f;       // metres, > 0
    float landDelay = 0.25f;   // seconds from the punch's start to the blow, >= 0
    float chestHeight = 1.2f;  // metres above the player's feet
    engine::LayerMask layers = engine::LayerMask::All();

    static void Describe(engine::TypeBuilder<PlayerPunch>& t);

    void OnUpdate() override;
    // Delivers the blow now; returns how many receivers it reached.
    int Land();
    int blowsLanded() const { return blowsLanded_; }

  private:
    bool wasPunching_ = false;
    float untilBlow_ = -1.0f;  // seconds until the pending blow; < 0 when none
    int blowsLanded_ = 0;
};

}  // namespace game
