/*
 * Runs a repeating timer that picks one scheduled agent at random and tells it to attack. When
 * attackTimer has elapsed, OnUpdate prunes the list with CleanUp, stops if AnyAttacking finds an
 * attack under way, and otherwise shuffles and calls Attack on the front entry. AddEnemy and
 * RemoveEnemy maintain the shared list, and CleanUp must come before the other steps because they
 * dereference its handles.
 */
#include "ai/core/tarvix_ai_enemy_manager.h"

#include <algorithm>
#include <utility>

#include "ai/core/tarvix_ai.h"
#include "platform/core/field_codecs.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

void TarvixAIEnemyManager::Describe(engine::TypeBuilder<TarvixAIEnemyManager>& t) {
    t.Field("attackTimer", &TarvixAIEnemyManager::attackTimer)
        .Field("callEnemies", &TarvixAIEnemyManager::callEnemies)
        .Field("_timer", &TarvixAIEnemyManager::_timer);
}

void TarvixAIEnemyManager::OnUpdate() {
    _timer += engine::Time::deltaTime();
    if (_timer < attackTimer) {
        return;
    }
    // The timer restarts before the checks, so a cycle that grants nothing still waits the full
    // attackTimer before the next try.
    _timer = 0.0f;
    CleanUp();
    if (enemiesScheduled.empty() || !callEnemies || AnyAttacking()) {
        return;
    }
    Shuffle();
    enemiesScheduled.front()->Attack();
}

void TarvixAIEnemyManager::CleanUp() {
    // Destroyed agents go first: nothing below may read them.
    std::erase_if(enemiesScheduled, [](const engine::Handle<TarvixAI>& agent) { return !agent; });
    // The index moves on after a removal as well, so the entry that slides into the removed
    // slot waits for the next cycle.
    for (size_t i = 0; i < enemiesScheduled.size(); ++i) {
        const TarvixAI& agent = *enemiesScheduled[i];
        const engine::GameObject* enemy = agent.enemyToAttack.get();
        // An agent belongs here while its enemyToAttack lies under this component's transform; one
        // that has switched to another target is dropped.
        if (!enemy || !enemy->transform().IsChildOf(transform()) ||
            agent.state == TarvixAI::State::death) {
            enemiesScheduled.erase(enemiesScheduled.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool TarvixAIEnemyManager::AnyAttacking() const {
    // The handles are dereferenced without a test, which relies on CleanUp having just erased the
    // null ones.
    return std::any_of(enemiesScheduled.begin(), enemiesScheduled.end(),
                       [](const engine::Handle<TarvixAI>& agent) { return agent->isAttacking; });
}

void TarvixAIEnemyManager::AddEnemy(TarvixAI& enemy) {
    const bool listed = std::any_of(
        enemiesScheduled.begin(), enemiesScheduled.end(),
        [&enemy](const engine::Handle<TarvixAI>& entry) { return entry.get() == &enemy; });
    if (!listed) {
        enemiesScheduled.emplace_back(&enemy);
    }
}

void TarvixAIEnemyManager::RemoveEnemy(TarvixAI& enemy) {
    const auto found = std::find_if(
        enemiesScheduled.begin(), enemiesScheduled.end(),
        [&enemy](const engine::Handle<TarvixAI>& entry) { return entry.get() == &enemy; });
    // AddEnemy refuses duplicates, so removing the first match is enough. An agent that is not
    // listed is ignored.
    if (found != enemiesScheduled.end()) {
        enemiesScheduled.erase(found);
    }
}

void TarvixAIEnemyManager::Shuffle() {
    const int count = static_cast<int>(enemiesScheduled.size());
    // Each slot swaps with itself or a later one, so settled slots are not touched again. With
    // three entries i takes 0 and 1, and the last slot gets what remains; with none or one the
    // loop does not run.
    for (int i = 0; i + 1 < count; ++i) {
        const int j = engine::Random::Range(i, count);
        std::swap(enemiesScheduled[i], enemiesScheduled[j]);
    }
}
