/*
 * Chooses the keys for each frame by priority: dead, weapon change, punch or shot at the nearest
 * agent, chase, then the tour. The first case that applies returns. Held keys stay down across
 * frames, so a branch has to let go of those it does not want. Turning the camera rig sets the aim
 * as well as the direction W walks in.
 */
#include "game/arena/scripted_player.h"

#include <algorithm>
#include <cmath>

#include "ai/core/tarvix_ai.h"
#include "game/combat/player_health.h"
#include "platform/core/field_codecs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

namespace game {
namespace {

using engine::KeyCode;
using engine::Vector3;

constexpr float kChest = 1.2f;             // metres above the feet that it aims at
constexpr float kTourPointReached = 1.5f;  // metres

float FlatDistance(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, 0.0f, a.z - b.z).magnitude();
}

}  // namespace

void ScriptedPlayer::Describe(engine::TypeBuilder<ScriptedPlayer>& t) {
    t.Field("punchRange", &ScriptedPlayer::punchRange)
        .Field("shootRange", &ScriptedPlayer::shootRange)
        .Field("chaseRange", &ScriptedPlayer::chaseRange)
        .Field("armedPeriod", &ScriptedPlayer::armedPeriod)
        .Field("actionInterval", &ScriptedPlayer::actionInterval)
        .Field("tour", &ScriptedPlayer::tour);
}

void ScriptedPlayer::OnStart() {
    // Walk reads tour[tourIndex_] and takes a remainder by the size, so the list needs at least
    // one point. The start position serves as that point.
    if (tour.empty()) {
        tour.push_back(transform().position());
    }
}

void ScriptedPlayer::OnUpdate() {
    keys_.ReleaseTapped();
    const auto* health = GetComponent<PlayerHealth>();
    if (health && health->dead()) {
        keys_.ReleaseAll();
        return;
    }
    // With a period of 60, time 75 gives 75 and is armed; time 130 gives 10 and is unarmed again.
    const bool armedNow = std::fmod(engine::Time::time(), 2.0f * armedPeriod) >= armedPeriod;
    if (armedNow != armed_) {
        SwitchWeapon(armedNow);
        return;
    }
    // Runs down while walking too, so the first punch or shot on reaching an agent usually comes
    // at once.
    untilAction_ -= engine::Time::deltaTime();
    float distance = 0.0f;
    TarvixAI* agent = NearestLiveAgent(distance);
    const Vector3 chest = agent ? agent->transform().position() + Vector3(0, kChest, 0) : Vector3();
    if (agent && !armed_ && distance <= punchRange) {
        keys_.Hold(KeyCode::W, false);
        Face(chest);
        if (untilAction_ <= 0.0f) {
            keys_.Tap(KeyCode::F);
            ++punches_;
            untilAction_ = actionInterval;
        }
        return;
    }
    // An armed player whose line to the agent is blocked drops through to the tour, since chasing
    // is for the unarmed case.
    if (agent && armed_ && distance <= shootRange && InSight(*agent)) {
        keys_.Hold(KeyCode::W, false);
        keys_.Hold(KeyCode::C, true);
        Face(chest);
        if (untilAction_ <= 0.0f) {
            keys_.Tap(KeyCode::R);
            ++shots_;
            untilAction_ = actionInterval;
        }
        return;
    }
    // Reached when there is nothing to shoot at, so aiming ends before the walk goes on.
    keys_.Hold(KeyCode::C, false);
    if (agent && distance <= chaseRange && !armed_) {
        Face(chest);
        keys_.Hold(KeyCode::W, true);
        return;
    }
    Walk();
}

void ScriptedPlayer::Walk() {
    const Vector3 position = transform().position();
    if (FlatDistance(position, tour[tourIndex_]) < kTourPointReached) {
        // Wraps to the first point after the last; with a single point the index stays 0.
        tourIndex_ = (tourIndex_ + 1) % tour.size();
    }
    Face(tour[tourIndex_] + Vector3(0, kChest, 0));
    keys_.Hold(KeyCode::W, true);
}

void ScriptedPlayer::OnDisable() {
    keys_.ReleaseAll();
}

void ScriptedPlayer::SwitchWeapon(bool armed) {
    // Must come before the tap of Q, which it would otherwise release in the same frame.
    keys_.ReleaseAll();
    armed_ = armed;
    // The wheel opens on this frame's Q and its entry takes the key a frame later.
    keys_.Tap(KeyCode::Q);
    engine::Handle<ScriptedPlayer> self(this);
    const KeyCode entry = armed ? KeyCode::Alpha1 : KeyCode::Alpha3;
    // The handle and key are passed as parameters because a coroutine copies those into its own
    // frame, while captures would be lost with the temporary lambda. The handle is tested after
    // the wait, as the player may be gone by then.
    StartRoutine([](engine::Handle<ScriptedPlayer> me, KeyCode key) -> engine::Routine {
        co_await engine::WaitSeconds{0.1f};
        if (me) {
            me->keys_.Tap(key);
        }
    }(self, entry));
}

void ScriptedPlayer::Face(const Vector3& point) {
    TurnCameraRigTowards(scene(), point);
}

TarvixAI* ScriptedPlayer::NearestLiveAgent(float& distance) const {
    TarvixAI* nearest = nullptr;
    // Stays 0 when no agent is found, so callers must test the pointer before the distance.
    distance = 0.0f;
    for (TarvixAI* agent : scene().FindObjectsOfType<TarvixAI>()) {
        // Dead agents and companions are no targets.
        if (agent->state == TarvixAI::State::death || agent->companionMode) {
            continue;
        }
        const float d = FlatDistance(agent->transform().position(), transform().position());
        if (!nearest || d < distance) {
            nearest = agent;
            distance = d;
        }
    }
    return nearest;
}

bool ScriptedPlayer::InSight(const TarvixAI& agent) const {
    const Vector3 eye = transform().position() + Vector3(0, kChest, 0);
    const Vector3 chest = agent.transform().position() + Vector3(0, kChest, 0);
    engine::RaycastHit hit;
    // No hit on layer 0 means a clear line. A hit still counts as sight when it is part of the
    // agent itself, whose own collider can end the line.
    if (!engine::Physics::Linecast(eye, chest, hit, engine::LayerMask::Of(0),
                                   engine::QueryTriggers::Ignore)) {
        return true;
    }
    return hit.transform && hit.transform->IsChildOf(agent.transform());
}

}  // namespace game
