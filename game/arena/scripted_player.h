#pragma once
#include <vector>

#include "game/arena/scripted_keys.h"
#include "platform/core/component.h"
#include "platform/input/key_code.h"
#include "platform/math/math.h"

class TarvixAI;

namespace game {

// A stand-in player for long headless runs of the arena: through the keyboard the game reads
// (W to walk, F to punch, Q then 1 or 3 for the pistol or no gun, C to aim, R to fire) and by
// turning the camera rig as a touch drag would, it tours the yard through both gaps, punches
// agents that come close and, in alternate minutes, shoots the ones it sees. Only seeded draws
// and game time decide what it does, so a run is reproducible from its seed.
class ScriptedPlayer : public engine::Component {
    SANDBOX_COMPONENT(ScriptedPlayer, engine::Component)

  public:
    float punchRange = 1.8f;            // metres to an agent at which it stops and punches
    float shootRange = 14.0f;           // metres to an agent it fires at while armed
    float chaseRange = 7.2f;            // metres to an agent it walks up to while unarmed
    float armedPeriod = 60.0f;          // seconds: unarmed, then armed, then unarmed...
    float actionInterval = 0.5f;        // seconds between punches or shots
    std::vector<engine::Vector3> tour;  // points walked in order, round and round

    static void Describe(engine::TypeBuilder<ScriptedPlayer>& t);

    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;  // lets go of every key

    int punches() const { return punches_; }
    int shots() const { return shots_; }

  private:
    void SwitchWeapon(bool armed);
    void Face(const engine::Vector3& point);
    TarvixAI* NearestLiveAgent(float& distance) const;
    bool InSight(const TarvixAI& agent) const;
    void Walk();

    ScriptedKeys keys_;
    size_t tourIndex_ = 0;
    float untilAction_ = 0.0f;
    bool armed_ = false;
    int punches_ = 0;
    int shots_ = 0;
};

}  // namespace game
