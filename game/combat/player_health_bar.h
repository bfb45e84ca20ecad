#pragma once
#include "game/combat/player_health.h"
#include "platform/ui/widget.h"

namespace game {

// The player's health on the HUD: a framed bar whose fill shrinks with the health and turns
// from `fullColor` to `lowColor` as it runs out. Its look is its fields, so a HUD style can
// restyle it without touching the health.
class PlayerHealthBar : public engine::Widget {
    SANDBOX_COMPONENT(PlayerHealthBar, engine::Widget)

  public:
    engine::Handle<PlayerHealth> health;
    engine::Color frameColor{0.05f, 0.05f, 0.08f, 0.75f};
    engine::Color fullColor{0.25f, 0.85f, 0.35f, 1.0f};
    engine::Color lowColor{0.95f, 0.2f, 0.15f, 1.0f};
    float border = 3.0f;  // canvas units between the frame and the fill, >= 0

    static void Describe(engine::TypeBuilder<PlayerHealthBar>& t);

    void Draw(engine::Painter2D& painter, const engine::Rect& pixels, float scale) override;
};

// A red veil over the whole screen for a moment after each hit on the player; passes pointer
// events through.
class HitFlash : public engine::Widget {
    SANDBOX_COMPONENT(HitFlash, engine::Widget)

  public:
    engine::Handle<PlayerHealth> health;
    engine::Color flashColor{0.85f, 0.0f, 0.0f, 0.45f};  // alpha right after a hit

    static void Describe(engine::TypeBuilder<HitFlash>& t);

    void OnCreate() override;
    void Draw(engine::Painter2D& painter, const engine::Rect& pixels, float scale) override;
};

}  // namespace game
