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
        .Field("armedPeriod", &ScriptedPlayer::armedPeriod)
        .Field("actionInterval", &ScriptedPlayer::actionInterval)
        .Field("tour", &ScriptedPlayer::tour);
}

void ScriptedPlayer::OnStart() {
    if (tour.empty()) {
        tour.push_back(transform().position());
    }
}

void ScriptedPlayer::OnUpdate() {
    for (KeyCode key : tapped_) {
        Hold(key, false);
    }
    tapped_.clear();
    const auto* health = GetComponent<PlayerHealth>();
    if (health && health->dead()) {
        ReleaseAll();
        return;
    }
    const bool armedNow = std::fmod(engine::Time::time(), 2.0f * armedPeriod) >= armedPeriod;
    if (armedNow != armed_) {
        SwitchWeapon(armedNow);
        return;
    }
    untilAction_ -= engine::Time::deltaTime();
    float distance = 0.0f;
    TarvixAI* agent = NearestLiveAgent(distance);
    const Vector3 chest = agent ? agent->transform().position() + Vector3(0, kChest, 0) : Vector3();
    if (agent && !armed_ && distance <= punchRange) {
        Hold(KeyCode::W, false);
        Face(chest);
        if (untilAction_ <= 0.0f) {
            Tap(KeyCode::F);
            ++punches_;
            untilAction_ = actionInterval;
        }
        return;
    }
    if (agent && armed_ && distance <= shootRange && InSight(*agent)) {
        Hold(KeyCode::W, false);
        Hold(KeyCode::C, true);
        Face(chest);
        if (untilAction_ <= 0.0f) {
            Tap(KeyCode::R);
            ++shots_;
            untilAction_ = actionInterval;
        }
        return;
    }
    Hold(KeyCode::C, false);
    if (agent && distance <= punchRange * 4.0f && !armed_) {
        Face(chest);
        Hold(KeyCode::W, true);
        return;
    }
    Walk();
}

void ScriptedPlayer::Walk() {
    const Vector3 position = transform().position();
    if (FlatDistance(position, tour[tourIndex_]) < kTourPointReached) {
        tourIndex_ = (tourIndex_ + 1) % tour.size();
    }
    Face(tour[tourIndex_] + Vector3(0, kChest, 0));
    Hold(KeyCode::W, true);
}

void ScriptedPlayer::Hold(KeyCode key, bool held) {
    engine::InputDevices* input = engine::Input::Current();
    const auto found = std::find(held_.begin(), held_.end(), key);
    const bool isHeld = found != held_.end();
    if (!input || held == isHeld) {
        return;
    }
    if (held) {
        input->PressKey(key);
        held_.push_back(key);
    } else {
        input->ReleaseKey(key);
        held_.erase(found);
    }
}

void ScriptedPlayer::Tap(KeyCode key) {
    Hold(key, true);
    tapped_.push_back(key);  // released next frame: a press the game sees go down and up
}

void ScriptedPlayer::ReleaseAll() {
    const std::vector<KeyCode> keys = held_;
    for (KeyCode key : keys) {
        Hold(key, false);
    }
}

void ScriptedPlayer::SwitchWeapon(bool armed) {
    ReleaseAll();
    armed_ = armed;
    // The wheel opens on this frame's Q and its entry takes the key a frame later.
    Tap(KeyCode::Q);
    engine::Handle<ScriptedPlayer> self(this);
    const KeyCode entry = armed ? KeyCode::Alpha1 : KeyCode::Alpha3;
    StartRoutine([](engine::Handle<ScriptedPlayer> me, KeyCode key) -> engine::Routine {
        co_await engine::WaitSeconds{0.1f};
        if (me) {
            me->Tap(key);
        }
    }(self, entry));
}

void ScriptedPlayer::Face(const Vector3& point) {
    engine::GameObject* rig = scene().Find("CameraFollow");
    engine::GameObject* camera = scene().Find("CameraFollow/Main Camera");
    if (!rig || !camera) {
        return;
    }
    // As a drag of the touch look would: the rig turns until its camera looks at the point.
    for (int i = 0; i < 3; ++i) {
        const Vector3 look = point - camera->transform().position();
        if (look.sqrMagnitude() > 1e-6f) {
            rig->transform().SetRotation(engine::Quaternion::LookRotation(look));
        }
    }
}

TarvixAI* ScriptedPlayer::NearestLiveAgent(float& distance) const {
    TarvixAI* nearest = nullptr;
    distance = 0.0f;
    for (TarvixAI* agent : scene().FindObjectsOfType<TarvixAI>()) {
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
    if (!engine::Physics::Linecast(eye, chest, hit, engine::LayerMask::Of(0),
                                   engine::QueryTriggers::Ignore)) {
        return true;
    }
    return hit.transform && hit.transform->IsChildOf(agent.transform());
}

}  // namespace game
