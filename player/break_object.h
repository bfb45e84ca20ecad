#pragma once
#include <memory>

#include "platform/core/component.h"
#include "platform/core/template.h"

// A breakable prop: every collision (a bullet or anything else) sends "GetBulletDamage" with
// 40 up the hierarchy while health lasts; at 0 or below the prop is replaced by its broken
// version at the same pose.
class BreakObject : public engine::Component {
    SANDBOX_COMPONENT(BreakObject, engine::Component)

  public:
    float health = 0.0f;
    std::shared_ptr<engine::Template> destroyed_ob;  // the broken version

    // Health taken per collision.
    static constexpr float kCollisionDamage = 40.0f;

    static void Describe(engine::TypeBuilder<BreakObject>& type);

    // The damage message receiver, reached by name.
    void GetBulletDamage(float damage);

    void OnCollisionBegin(const engine::Collision& collision) override;
};
