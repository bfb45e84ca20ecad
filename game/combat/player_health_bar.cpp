/*
 * Two widgets that read a PlayerHealth through a handle when they are drawn and store nothing
 * themselves, so a change in health shows at the next draw. Without a health the bar still paints
 * its frame, while the flash paints nothing.
 */
#include "game/combat/player_health_bar.h"

#include <algorithm>

#include "platform/core/field_codecs.h"

namespace game {

void PlayerHealthBar::Describe(engine::TypeBuilder<PlayerHealthBar>& t) {
    t.Field("health", &PlayerHealthBar::health)
        .Field("frameColor", &PlayerHealthBar::frameColor)
        .Field("fullColor", &PlayerHealthBar::fullColor)
        .Field("lowColor", &PlayerHealthBar::lowColor)
        .Field("border", &PlayerHealthBar::border);
}

void PlayerHealthBar::Draw(engine::Painter2D& painter, const engine::Rect& pixels, float scale) {
    painter.DrawQuad(pixels, frameColor);
    if (!health) {
        return;
    }
    const float fraction = health->Fraction();
    // The border is in canvas units and scale turns it into pixels: 3 at scale 2 insets 6 on each
    // side, so a bar 200 pixels wide has 188 inside and fills 94 of them at half health.
    const float inset = std::max(0.0f, border) * scale;
    const float innerWidth = std::max(0.0f, pixels.width - 2.0f * inset);
    const engine::Rect fill(pixels.x + inset, pixels.y + inset, innerWidth * fraction,
                            std::max(0.0f, pixels.height - 2.0f * inset));
    if (fill.width > 0.0f) {
        painter.DrawQuad(fill, engine::Color::Lerp(lowColor, fullColor, fraction));
    }
}

void HitFlash::Describe(engine::TypeBuilder<HitFlash>& t) {
    t.Field("health", &HitFlash::health).Field("flashColor", &HitFlash::flashColor);
}

void HitFlash::OnCreate() {
    raycastTarget = false;
}

void HitFlash::Draw(engine::Painter2D& painter, const engine::Rect& pixels, float scale) {
    if (!health) {
        return;
    }
    const float amount = health->FlashAmount();
    if (amount <= 0.0f) {
        return;
    }
    engine::Color veil = flashColor;
    // Scales a copy, so flashColor keeps its full alpha: 0.45 at an amount of 0.5 draws 0.225.
    veil.a *= amount;
    painter.DrawQuad(pixels, veil);
}

}  // namespace game
