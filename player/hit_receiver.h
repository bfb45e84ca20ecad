#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace Dravik {

// How the player hurt something.
enum class HitKind { Bullet, Punch };

// Something the player's bullets and punches hurt beyond the tagged targets and vehicles (an
// agent, say), on the object hit or one of its ancestors. The module that owns the target
// derives from it, so the player side names no target of its own.
class HitReceiver : public engine::Component {
    SANDBOX_COMPONENT(HitReceiver, engine::Component)

  public:
    // `damage` >= 0 (health points); `attacker` is the player's object when known (may be null).
    virtual void TakePlayerHit(float damage, HitKind kind, engine::GameObject* attacker) = 0;
};

}  // namespace Dravik
