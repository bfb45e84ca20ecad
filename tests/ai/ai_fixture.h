#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/behaviours/normal_state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/animation/animation.h"
#include "platform/core/core.h"
#include "platform/core/scene_file.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

namespace ai_test {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using State = TarvixAI::State;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kHostileLayer = 8;
constexpr int kAgentLayer = 9;
constexpr int kObstacleLayer = 10;
constexpr int kAlertLayer = 11;
constexpr int kRagdollLayer = 12;

// Animation state names of the test controller (states without clips hold the rest pose).
inline const std::vector<std::string> kAnimStates = {
    "Idle",          "Idle2",          "Idle3",     "Walk",      "TurnLeft", "TurnRight",
    "AlertTurnLeft", "AlertTurnRight", "AlertIdle", "AlertWalk", "Returning"};

// Counts its enable and disable calls: a stand-in behaviour for the slots.
class ProbeBehaviour : public engine::Component {
    SANDBOX_COMPONENT(ProbeBehaviour, engine::Component)

  public:
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    int enables = 0;
    int disables = 0;
};

// The level, y up, floor top at y = 0:
// - a 40 x 40 m floor centred on the origin;
// - a 3 m wall along x = 0 from z = -20 to 12 and from 16 to 20 (the gap is z in [12, 16]);
// - an island, 10 x 10 m around (35, 0, 0), not connected to the floor;
// - a raised box 2 x 4 x 2 m at (-10, 0, -10) on a layer that is not walkable (off the mesh).
// A "Player"-tagged target stands on the hostile layer; an alert-tagged crate on the alert layer.
class AiTest : public ::testing::Test {
  protected:
    AiTest() {
        engine::TimeState::Get().Reset();
        engine::Random::Seed(20261223);
        engine::Log::SetStderrEnabled(false);
        scene.AddSystem<engine::PhysicsWorld>();
        nav = &scene.AddSystem<engine::NavMeshWorld>();
        scene.AddSystem<engine::AnimationSystem>();
        nav->bakeOnSceneLoad = false;
        nav->walkableLayers = ~engine::LayerMask::Of(kObstacleLayer);
        BuildLevel();
        EXPECT_TRUE(nav->BakeFromScene(scene));
        controller = std::make_shared<engine::AnimatorController>("TestAgent");
        controller->AddLayer("Base");
        for (const std::string& name : kAnimStates) {
            controller->AddState(0, name, nullptr);
        }
    }
    ~AiTest() override { engine::Log::SetStderrEnabled(true); }

    GameObject& Box(const std::string& name, const Vector3& center, const Vector3& size,
                    int layer = 0) {
        GameObject& object = scene.CreateObject(name);
        object.SetLayer(layer);
        object.transform().SetPosition(center);
        object.AddComponent<engine::BoxCollider>().SetSize(size);
        return object;
    }

    void BuildLevel() {
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        Box("WallSouth", {0, 1.5f, -4}, {1, 3, 32});
        Box("WallNorth", {0, 1.5f, 18}, {1, 3, 4});
        Box("Island", {35, -0.5f, 0}, {10, 1, 10});
        Box("RaisedBox", {-10, 2, -10}, {2, 4, 2}, kObstacleLayer);
    }

    // The agent: navigation agent, capsule, animator with the test states, a head and one
    // bone collider on the ragdoll layer. Configure it before the first Step.
    TarvixAI& MakeAgent(const Vector3& position, float yawDegrees = 0.0f) {
        GameObject& object = scene.CreateObject("Agent");
        object.SetLayer(kAgentLayer);
        object.transform().SetPositionAndRotation(position, Quaternion::Euler(0, yawDegrees, 0));
        TarvixAI& agent = object.AddComponent<TarvixAI>();
        object.AddComponent<engine::NavMeshAgent>();
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(1.8f);
        capsule.SetCenter({0, 0.9f, 0});
        object.AddComponent<engine::Animator>().controller = controller;
        GameObject& bone = scene.CreateObject("Spine", &object.transform());
        bone.SetLayer(kRagdollLayer);
        bone.transform().SetLocalPosition({0, 1.2f, 0});
        auto& boneCollider = bone.AddComponent<engine::SphereCollider>();
        boneCollider.SetRadius(0.2f);
        boneCollider.SetTrigger(true);
        agent.vision.hostileTags = {"Player"};
        agent.vision.hostileAndAlertLayers =
            engine::LayerMask::Of(kHostileLayer) | engine::LayerMask::Of(kAlertLayer);
        agent.vision.layersToDetect =
            engine::LayerMask::Of(0) | engine::LayerMask::Of(kObstacleLayer);
        return agent;
    }

    // A patrol behaviour in its slot, with the test animation names.
    template <class B>
    B& AddPatrol(TarvixAI& agent) {
        B& behaviour = agent.gameObject().AddComponent<B>();
        const bool alert = std::is_same_v<B, TarvixAISpace::AlertStateBehaviour>;
        behaviour.moveAnim = alert ? "AlertWalk" : "Walk";
        behaviour.idleAnim = {alert ? "AlertIdle" : "Idle"};
        (alert ? agent.alertStateBehaviour : agent.normalStateBehaviour) = &behaviour;
        return behaviour;
    }

    // A "Player"-tagged target on the hostile layer: a kinematic capsule 1.8 m tall.
    GameObject& MakeTarget(const Vector3& position) {
        GameObject& object = scene.CreateObject("Player");
        object.SetTag("Player");
        object.SetLayer(kHostileLayer);
        object.transform().SetPosition(position);
        object.AddComponent<engine::Rigidbody>().SetKinematic(true);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.8f);
        capsule.SetCenter({0, 0.9f, 0});
        return object;
    }
    // Crouching lowers the capsule to 0.8 m.
    static void Crouch(GameObject& target, bool crouched) {
        auto* capsule = target.GetComponent<engine::CapsuleCollider>();
        capsule->SetHeight(crouched ? 0.8f : 1.8f);
        capsule->SetCenter({0, crouched ? 0.4f : 0.9f, 0});
    }

    // A crate tagged "Suspicious" on the alert layer.
    GameObject& MakeAlertObject(const Vector3& position, const std::string& tag = "Suspicious") {
        GameObject& object = Box("Crate", position, {0.6f, 0.6f, 0.6f}, kAlertLayer);
        object.SetTag(tag);
        return object;
    }

    void Run(int frames) { scene.Run(frames, kFrame); }
    void RunSeconds(float seconds) { Run(static_cast<int>(seconds * 60.0f + 0.5f)); }

    static float Flat(const Vector3& a, const Vector3& b) {
        return Vector3(a.x - b.x, 0, a.z - b.z).magnitude();
    }
    // The state the animator is in or fading into.
    static std::string CurrentAnim(TarvixAI& agent) {
        const auto* animator = agent.GetComponent<engine::Animator>();
        return animator->IsInTransition(0) ? animator->GetNextStateInfo(0).name
                                           : animator->GetCurrentStateInfo(0).name;
    }

    engine::Scene scene;
    engine::NavMeshWorld* nav = nullptr;
    std::shared_ptr<engine::AnimatorController> controller;
};

}  // namespace ai_test
