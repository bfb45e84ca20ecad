#pragma once
#include "ai/core/tarvix_ai.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "player/hit_receiver.h"

namespace game {

// The health of an agent, which the player's bullets and punches lower through the agent's
// own commands: a hit flinches it, every `punchesToKnockOut`-th punch in a row knocks it out,
// and at 0 it dies (as a ragdoll when the agent uses one). Unlike a tagged target it is never
// destroyed here; a revived agent is healed. Companions and corpses take no damage. On the
// agent root.
class AgentDamage : public Dravik::HitReceiver {
    SANDBOX_COMPONENT(AgentDamage, Dravik::HitReceiver)

  public:
    float maxHealth = 100.0f;   // health points, > 0
    int punchesToKnockOut = 3;  // punches in a row, >= 1
    bool callOthers = true;     // hits and deaths call the agents around
    // Whom the agent blames for a bullet; the object tagged "Player" at start when empty.
    engine::Handle<engine::GameObject> attacker;

    static void Describe(engine::TypeBuilder<AgentDamage>& t);

    void OnStart() override;
    void OnUpdate() override;
    void TakePlayerHit(float damage, Dravik::HitKind kind, engine::GameObject* by) override;

    float health() const { return health_; }
    int hitsTaken() const { return hitsTaken_; }

  private:
    void Wound(TarvixAI& agent, Dravik::HitKind kind, engine::GameObject* by);

    float health_ = 0.0f;
    int punchesInRow_ = 0;
    int hitsTaken_ = 0;
    bool wasDead_ = false;
};

// Lets an agent's attacks hurt the player: `hitDelay` seconds after each attack starts, a
// melee attack lands when the enemy is still within reach in front of the agent, a ranged one
// when nothing blocks the line of fire and the accuracy draw passes; a cover shooter's shot
// lands when its line of fire ended on the enemy and the draw passes. The enemy takes it
// through its PlayerHealth, and the blow sounds where it lands (a fist or a body hit). On the
// agent root, beside its attack or cover-shooter behaviour.
class AgentAttackDamage : public engine::Component {
    SANDBOX_COMPONENT(AgentAttackDamage, engine::Component)

  public:
    float meleeDamage = 10.0f;    // health points per landed melee attack, >= 0
    float rangedDamage = 8.0f;    // per landed shot, >= 0
    float hitDelay = 0.35f;       // seconds from the attack's start to its blow, >= 0
    float meleeReach = 1.0f;      // metres beyond the attack distance, >= 0
    float rangedAccuracy = 0.6f;  // chance a clear shot lands, [0, 1]

    static void Describe(engine::TypeBuilder<AgentAttackDamage>& t);

    void OnStart() override;
    void LandAttack();
    void LandCoverShot();
    int blowsLanded() const { return blowsLanded_; }

  private:
    bool MeleeLands(const TarvixAI& agent, const engine::GameObject& enemy, float distance) const;
    bool ShotLands(TarvixAI& agent, const engine::GameObject& enemy) const;

    int blowsLanded_ = 0;
};

}  // namespace game
