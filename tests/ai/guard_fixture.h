#pragma once
#include "attack_fixture.h"
#include "platform/audio/audio.h"

namespace ai_test {

// Guards that start in `normal` holding their spot (facing along yaw), with both patrols
// (normal 1.5 m/s "Walk", alert 2.5 m/s "AlertWalk"), long pauses and turn animations, and
// the extra animation states of the distraction, surprise and alert-tag tests.
class GuardTest : public AttackTest {
  protected:
    GuardTest() {
        for (const char* name : {"Check", "SearchPoint", "Surprised", "OnSight", "Reached"}) {
            controller->AddState(0, name, nullptr);
        }
    }
    TarvixAI& Guard(const Vector3& position, float yawDegrees = 0.0f) {
        TarvixAI& guard = MakeAgent(position, yawDegrees);
        guard.useNormalStateOnAwake = true;
        guard.waypoints.randomize = false;
        guard.waypoints.waypoints = {position};
        guard.waypoints.leftTurnAnimNormal = "TurnLeft";
        guard.waypoints.rightTurnAnimNormal = "TurnRight";
        guard.waypoints.leftTurnAnimAlert = "AlertTurnLeft";
        guard.waypoints.rightTurnAnimAlert = "AlertTurnRight";
        auto& normal = AddPatrol<TarvixAISpace::NormalStateBehaviour>(guard);
        normal.idleTime = {60.0f, 60.0f};
        normal.moveSpeed = 1.5f;
        auto& alert = AddPatrol<TarvixAISpace::AlertStateBehaviour>(guard);
        alert.idleTime = {60.0f, 60.0f};
        alert.moveSpeed = 2.5f;
        return guard;
    }
    float Now() const { return engine::Time::time(); }

    // A clip of silence-free samples, `seconds` long.
    static std::shared_ptr<engine::AudioClip> Tone(const std::string& name, float seconds) {
        return engine::AudioClip::FromSamples(
            name, std::vector<float>(size_t(seconds * 8000), 0.1f), 8000);
    }
    // Gives the agent an audio asset and returns it, for the test to fill.
    static TarvixAISpace::AudioScriptable& Voice(TarvixAI& agent) {
        agent.audioScriptable = TarvixAISpace::AudioScriptable::Create();
        return *agent.audioScriptable;
    }
    // The clip now playing on the agent's source, or none.
    static std::shared_ptr<engine::AudioClip> Playing(TarvixAI& agent) {
        engine::AudioSource* source = agent.agentAudio.get();
        return source && source->isPlaying() ? source->clip : nullptr;
    }
};

}  // namespace ai_test
