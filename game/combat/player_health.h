#pragma once
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/math/math.h"

namespace game {

// The player's health, which the game adds (the player scripts have none): hits lower it and
// start a short flash; at 0 the player falls as a ragdoll, and after `respawnDelay` seconds
// stands up again, full, at the safe point nearest to where it fell. While down it carries no
// tag, so agents stop hunting it. On the player root, beside its controller.
class PlayerHealth : public engine::Component {
    SANDBOX_COMPONENT(PlayerHealth, engine::Component)

  public:
    float maxHealth = 100.0f;                      // health points, > 0
    float flashSeconds = 0.35f;                    // length of the hit flash, >= 0
    float respawnDelay = 4.0f;                     // seconds lying down before the respawn, >= 0
    std::vector<engine::Vector3> safePoints;       // respawn points, world metres; none: the start
    engine::Handle<engine::GameObject> character;  // the animated figure (Charcter)
    engine::Handle<engine::GameObject> ragdoll;    // the ragdoll copy (RagDoll)

    static void Describe(engine::TypeBuilder<PlayerHealth>& t);

    void OnStart() override;
    void OnUpdate() override;

    // Lowers the health by `amount` (>= 0; non-finite refused); ignored while down.
    void TakeDamage(float amount);
    float health() const { return health_; }
    bool dead() const { return dead_; }
    int deaths() const { return deaths_; }
    // 1 right after a hit, fading to 0 over flashSeconds.
    float FlashAmount() const;
    // Health over maxHealth, in [0, 1].
    float Fraction() const;
    // The safe point nearest to `position` (the start position without safe points).
    engine::Vector3 NearestSafePoint(const engine::Vector3& position) const;
    void Respawn();

  private:
    void Die();
    engine::Vector3 FallenPosition() const;
    void SetDownFigure(bool down);
    engine::Routine FallLimp(engine::Handle<engine::GameObject> figure);

    float health_ = 0.0f;
    float flashLeft_ = 0.0f;
    bool dead_ = false;
    int deaths_ = 0;
    std::string tag_;
    engine::Vector3 startPosition_;
};

}  // namespace game
