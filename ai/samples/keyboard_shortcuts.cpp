/*
 * Polls keys each update and turns them into agent commands for the sample scenes. ChangeState
 * drives the agent on its own object, DeathDemoScript a whole list, and DropCube a single object.
 * The first two both use E and R, so an agent served by both receives both commands in the same
 * frame.
 */
#include "ai/samples/keyboard_shortcuts.h"

#include "ai/samples/health.h"
#include "platform/core/field_codecs.h"
#include "platform/input/input.h"

void ChangeState::Describe(engine::TypeBuilder<ChangeState>& t) {
    t.Field("tarvix", &ChangeState::tarvix);
}

void ChangeState::OnStart() {
    tarvix = GetComponent<TarvixAI>();
}

void ChangeState::OnUpdate() {
    if (!tarvix) {
        return;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::E)) {
        tarvix->ChangeState("normal");
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) {
        tarvix->ChangeState("alert");
    }
}

void DeathDemoScript::Describe(engine::TypeBuilder<DeathDemoScript>& t) {
    t.Field("tarvixAI", &DeathDemoScript::tarvixAI);
}

void DeathDemoScript::OnUpdate() {
    if (engine::Input::GetKeyDown(engine::KeyCode::E)) {
        HitAll();
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) {
        ReviveAll();
    }
}

void DeathDemoScript::HitAll() {
    for (size_t j = 0; j < tarvixAI.size(); ++j) {
        TarvixAI* agent = tarvixAI[j].get();
        if (!agent) {
            continue;
        }
        // Comes before the health lookup, so an agent without a Health component still reacts to
        // the hit.
        agent->Hit(nullptr, false);
        auto* health = agent->GetComponent<TarvixAIDemo::Health>();
        if (!health) {
            continue;
        }
        // From 50 health, the fifth press brings it to 0 and falls through to the death call in
        // that same press. Later presses take nothing more but still reach it.
        if (health->currentHealth > 0.0f) {
            health->currentHealth -= kDamagePerPress;
        }
        if (health->currentHealth > 0.0f) {
            continue;
        }
        // The index is the slot in the list, and empty slots count: if slot 0 is gone, only slot 1
        // dies by animation.
        if (j < kAnimatedDeaths) {
            agent->Death(false, nullptr, false);
        } else {
            agent->DeathDoll(kRagdollDelay, false, nullptr);
        }
    }
}

void DeathDemoScript::ReviveAll() {
    for (const engine::Handle<TarvixAI>& handle : tarvixAI) {
        TarvixAI* agent = handle.get();
        if (!agent) {
            continue;
        }
        // Without the refill, a revived agent would die again on the next hit.
        if (auto* health = agent->GetComponent<TarvixAIDemo::Health>()) {
            health->currentHealth = health->maxHealth;
        }
        agent->ChangeState("normal");
    }
}

void DropCube::Describe(engine::TypeBuilder<DropCube>& t) {
    t.Field("cube", &DropCube::cube);
}

void DropCube::OnUpdate() {
    if (cube && engine::Input::GetKeyDown(engine::KeyCode::Space)) {
        cube->SetActive(true);
    }
}
