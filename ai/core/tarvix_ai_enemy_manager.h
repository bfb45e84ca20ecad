#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/object.h"

class TarvixAI;

// Sits on a target: the agents attacking it register here, and every `attackTimer` seconds
// one of them, drawn at random, is granted the attack, while none is attacking.
class TarvixAIEnemyManager : public engine::Component {
    SANDBOX_COMPONENT(TarvixAIEnemyManager, engine::Component)

  public:
    std::vector<engine::Handle<TarvixAI>> enemiesScheduled;
    float attackTimer = 5.0f;  // seconds between two cycles
    bool callEnemies = true;   // grants are made at all
    float _timer = 0.0f;       // seconds since the last cycle

    static void Describe(engine::TypeBuilder<TarvixAIEnemyManager>& t);

    void OnUpdate() override;

    void AddEnemy(TarvixAI& enemy);
    void RemoveEnemy(TarvixAI& enemy);
    // An unbiased shuffle of the scheduled agents.
    void Shuffle();

  private:
    void CleanUp();
    bool AnyAttacking() const;
};
