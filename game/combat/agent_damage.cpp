/*
 * Carries damage both ways between the player and an agent. Hits from the player enter at
 * TakePlayerHit, which lowers the health and then has the TarvixAI die, flinch or fall
 * unconscious. Blows from the agent start as events of its attack or cover behaviour, which
 * OnStart subscribes to; LandAttack or LandCoverShot then decides whether the blow lands and
 * passes it to the player's PlayerHealth. Both components read the agent's state afresh at each
 * call, because it can change between an attack and its blow.
 */
#include "game/combat/agent_damage.h"

#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/behaviours/cover_shooter_behaviour.h"
#include "content/sounds.h"
#include "game/combat/player_health.h"
#include "platform/audio/impact_sounds.h"
#include "platform/core/field_codecs.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"

namespace game {
namespace {

using State = TarvixAI::State;
constexpr const char* kPlayerTag = "Player";
constexpr float kTorsoHeight = 1.2f;     // metres above the feet that shots aim at
constexpr float kMeleeFacingDot = 0.5f;  // the enemy within 60 degrees of the agent's front
constexpr float kShotBodyRadius = 0.8f;  // metres around the enemy that count as its body

// Null when the agent has no attack behaviour or has one of another type, so callers test the
// result before use.
TarvixAISpace::AttackStateBehaviour* AttackOf(const TarvixAI& agent) {
    return dynamic_cast<TarvixAISpace::AttackStateBehaviour*>(agent.attackStateBehaviour.get());
}

// The blow heard where it lands on the player: a fist for a melee attack, a body hit for a shot.
void SoundBlow(engine::Scene& scene, const engine::Vector3& where, content::Sounds::Impact impact) {
    engine::PlayVariantAtPoint(scene, content::Sounds::Impacts(impact), where);
}

}  // namespace

void AgentDamage::Describe(engine::TypeBuilder<AgentDamage>& t) {
    t.Field("maxHealth", &AgentDamage::maxHealth)
        .Field("punchesToKnockOut", &AgentDamage::punchesToKnockOut)
        .Field("callOthers", &AgentDamage::callOthers)
        .Field("attacker", &AgentDamage::attacker);
}

// Health is filled here and not at construction, so that a maxHealth set after the component was
// added counts. An attacker chosen beforehand is kept.
void AgentDamage::OnStart() {
    health_ = maxHealth;
    if (!attacker) {
        attacker = scene().FindWithTag(kPlayerTag);
    }
}

void AgentDamage::OnUpdate() {
    const auto* agent = GetComponent<TarvixAI>();
    const bool dead = agent && agent->state == State::death;
    // Compares this frame with the last one to catch the moment death ends. Healing on that change
    // alone leaves a living agent's wounds as they are.
    if (wasDead_ && !dead) {
        health_ = maxHealth;  // revived
        punchesInRow_ = 0;
    }
    wasDead_ = dead;
}

void AgentDamage::TakePlayerHit(float damage, Dravik::HitKind kind, engine::GameObject* by) {
    TarvixAI* agent = GetComponent<TarvixAI>();
    // Written as a negated >= so that NaN is refused along with negative damage, since each
    // comparison with NaN is false. Zero damage passes: it counts as a hit and still makes the
    // agent react.
    if (!agent || !agent->isActiveAndEnabled() || agent->companionMode ||
        agent->state == State::death || !(damage >= 0.0f)) {
        return;
    }
    engine::GameObject* blamed = by ? by : attacker.get();
    ++hitsTaken_;
    health_ -= damage;
    // A deadly hit returns before Wound, so a dying agent is not told to flinch or fall as well.
    // At 100 health, hits of 40 leave 60, then 20, and the third one kills.
    if (health_ <= 0.0f) {
        health_ = 0.0f;
        agent->Death(callOthers, blamed, false);
        return;
    }
    Wound(*agent, kind, blamed);
}

void AgentDamage::Wound(TarvixAI& agent, Dravik::HitKind kind, engine::GameObject* by) {
    if (kind != Dravik::HitKind::Punch) {
        punchesInRow_ = 0;
        agent.Hit(by, callOthers);
        return;
    }
    // With the default of 3, punches one and two flinch and the third knocks out and restarts the
    // count. A hit of another kind in between also restarts it, but time does not: slow punches
    // still add up. A setting below 1 acts as 1, so each punch knocks out.
    if (++punchesInRow_ >= std::max(1, punchesToKnockOut)) {
        punchesInRow_ = 0;
        agent.KnockOut(by, callOthers);
    } else {
        agent.Hit(by, callOthers);
    }
}

// Invoke asks for LandAttack by this operation name, so the string here and the one in OnStart
// must stay the same.
void AgentAttackDamage::Describe(engine::TypeBuilder<AgentAttackDamage>& t) {
    t.Field("meleeDamage", &AgentAttackDamage::meleeDamage)
        .Field("rangedDamage", &AgentAttackDamage::rangedDamage)
        .Field("hitDelay", &AgentAttackDamage::hitDelay)
        .Field("meleeReach", &AgentAttackDamage::meleeReach)
        .Field("rangedAccuracy", &AgentAttackDamage::rangedAccuracy)
        .Operation("LandAttack", &AgentAttackDamage::LandAttack);
}

void AgentAttackDamage::OnStart() {
    const auto* agent = GetComponent<TarvixAI>();
    // The listeners hold a handle instead of this, so an event that fires after the component is
    // gone finds null and does nothing.
    engine::Handle<AgentAttackDamage> self(this);
    if (auto* cover = GetComponent<TarvixAISpace::CoverShooterBehaviour>()) {
        cover->shootEvent.AddListener([self] {
            if (AgentAttackDamage* damage = self.get()) {
                damage->LandCoverShot();
            }
        });
    }
    auto* attack = agent ? AttackOf(*agent) : nullptr;
    if (!attack) {
        return;
    }
    attack->attackEvent.AddListener([self] {
        if (AgentAttackDamage* damage = self.get()) {
            damage->Invoke("LandAttack", damage->hitDelay);
        }
    });
}

void AgentAttackDamage::LandAttack() {
    TarvixAI* agent = GetComponent<TarvixAI>();
    // hitDelay seconds have passed since the attack began. An agent that was killed or left the
    // attack state in that time lands nothing.
    if (!agent || agent->state != State::attack || !agent->enemyToAttack) {
        return;
    }
    engine::GameObject& enemy = *agent->enemyToAttack;
    auto* victim = enemy.GetComponentInParent<PlayerHealth>();
    const auto* attack = AttackOf(*agent);
    if (!victim || !attack) {
        return;
    }
    const bool lands = attack->ranged ? ShotLands(*agent, enemy)
                                      : MeleeLands(*agent, enemy, attack->attackDistance);
    if (lands) {
        ++blowsLanded_;
        SoundBlow(scene(), enemy.transform().position() + engine::Vector3(0, kTorsoHeight, 0),
                  attack->ranged ? content::Sounds::Impact::Body : content::Sounds::Impact::Punch);
        victim->TakeDamage(attack->ranged ? rangedDamage : meleeDamage);
    }
}

void AgentAttackDamage::LandCoverShot() {
    TarvixAI* agent = GetComponent<TarvixAI>();
    const auto* cover = GetComponent<TarvixAISpace::CoverShooterBehaviour>();
    if (!agent || !cover || !agent->enemyToAttack) {
        return;
    }
    engine::GameObject& enemy = *agent->enemyToAttack;
    auto* victim = enemy.GetComponentInParent<PlayerHealth>();
    // The line of fire ended on the enemy's body, not on cover in front of it.
    engine::Vector3 offset = cover->hitPoint - enemy.transform().position();
    // The shot must end between 0.2 m below and 2.2 m above the enemy's position and within 0.8 m
    // of it sideways. A point 1.4 m up and 0.5 m aside counts; a wall struck 1 m in front does
    // not.
    const bool onBody = offset.y > -0.2f && offset.y < 2.2f &&
                        engine::Vector3(offset.x, 0.0f, offset.z).magnitude() < kShotBodyRadius;
    if (victim && onBody && engine::Random::Value() <= rangedAccuracy) {
        ++blowsLanded_;
        SoundBlow(scene(), cover->hitPoint, content::Sounds::Impact::Body);
        victim->TakeDamage(rangedDamage);
    }
}

bool AgentAttackDamage::MeleeLands(const TarvixAI& agent, const engine::GameObject& enemy,
                                   float distance) const {
    engine::Vector3 toEnemy = enemy.transform().position() - agent.transform().position();
    // Height is dropped so that a kerb or step between the two changes neither reach nor facing.
    // An attack distance of 1.5 m with the default meleeReach of 1 m lands up to 2.5 m away.
    toEnemy.y = 0.0f;
    if (toEnemy.magnitude() > distance + meleeReach) {
        return false;
    }
    return engine::Vector3::Dot(agent.transform().forward(), toEnemy.normalized()) >=
           kMeleeFacingDot;
}

bool AgentAttackDamage::ShotLands(TarvixAI& agent, const engine::GameObject& enemy) const {
    const engine::Vector3 target =
        enemy.transform().position() + engine::Vector3(0.0f, kTorsoHeight, 0.0f);
    // The line runs from the agent's eye to the enemy's torso, not its feet, so low cover that
    // leaves the torso in view does not stop the shot.
    if (engine::Physics::Linecast(agent.Eye(), target, agent.vision.layersToDetect,
                                  engine::QueryTriggers::Ignore)) {
        return false;  // cover or a wall in the way
    }
    return engine::Random::Value() <= rangedAccuracy;
}

}  // namespace game
