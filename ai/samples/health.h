#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/text_label.h"

namespace TarvixAIDemo {

// A health counter the sample scripts lower and restore; it is full before the first frame.
class Health : public engine::Component {
    SANDBOX_COMPONENT(Health, engine::Component)

  public:
    float maxHealth = 50.0f;
    float currentHealth = 0.0f;  // set to maxHealth before the first frame

    static void Describe(engine::TypeBuilder<Health>& t);

    void OnStart() override;
};

}  // namespace TarvixAIDemo

// Shows "Health: " and the counter's current value on a label, each frame.
class HealthUI : public engine::Component {
    SANDBOX_COMPONENT(HealthUI, engine::Component)

  public:
    engine::Handle<engine::TextLabel> healthText;
    engine::Handle<TarvixAIDemo::Health> tarvixHealth;

    static void Describe(engine::TypeBuilder<HealthUI>& t);

    void OnUpdate() override;
    // "Health: " and the value in the shortest form that reads back the same (50, 42.5).
    static std::string HealthText(float health);
};
