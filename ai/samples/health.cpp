/*
 * Keeps a demo health value and shows it as text; Health only stores the number, other scripts
 * change it, and HealthUI polls it every update.
 */
#include "ai/samples/health.h"

#include <charconv>
#include <string>

#include "platform/core/field_codecs.h"

namespace TarvixAIDemo {

void Health::Describe(engine::TypeBuilder<Health>& t) {
    t.Field("maxHealth", &Health::maxHealth).Field("currentHealth", &Health::currentHealth);
}

void Health::OnStart() {
    currentHealth = maxHealth;
}

}  // namespace TarvixAIDemo

void HealthUI::Describe(engine::TypeBuilder<HealthUI>& t) {
    t.Field("healthText", &HealthUI::healthText).Field("tarvixHealth", &HealthUI::tarvixHealth);
}

void HealthUI::OnUpdate() {
    if (healthText && tarvixHealth) {
        healthText->text = HealthText(tarvixHealth->currentHealth);
    }
}

std::string HealthUI::HealthText(float health) {
    char digits[32];
    // The shortest form of a float fits easily in 32 characters. No terminator is written, so the
    // string is built up to written.ptr.
    const auto written = std::to_chars(digits, digits + sizeof(digits), health);
    return "Health: " + std::string(digits, written.ptr);
}
