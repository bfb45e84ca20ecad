/*
 * Supplies the scene, skeleton and helpers shared by the animation tests. A test builds clips,
 * puts them into a controller and hands it to AddAnimator, which animates from Body, so bone paths
 * read "Arm" and "Arm/Hand". Stepping the scene or updating the animator then poses the bones, and
 * ArmAngle or an EventProbe shows the result.
 */
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/core/core.h"
#include "platform/core/scene_file.h"

namespace engine::testing {

constexpr float kFrame = 1.0f / 60.0f;

// Records animation events and root-motion calls it receives.
class EventProbe : public Component {
    SANDBOX_COMPONENT(EventProbe, Component)

  public:
    // Animation events find their method by these registered names, so they must match the names
    // given to AddEvent.
    static void Describe(TypeBuilder<EventProbe>& t) {
        t.Operation("Ping", &EventProbe::Ping).Operation("Say", &EventProbe::Say);
    }
    void Ping() { calls.push_back("Ping"); }
    void Say(std::string words) { calls.push_back("Say(" + words + ")"); }
    void OnRootMotion() override { ++rootMotionCalls; }
    void TakeRootMotion(bool takes) { SetTakesRootMotion(takes); }

    std::vector<std::string> calls;
    int rootMotionCalls = 0;
};

inline Quaternion AboutX(float degrees) {
    return Quaternion::AngleAxis(degrees, Vector3::right());
}

// A rotation key pair turning `path` about x from `from` to `to` degrees over the clip.
inline std::shared_ptr<AnimationClip> TurnClip(const std::string& name, const std::string& path,
                                               float from, float to, float length = 1.0f,
                                               bool loop = false) {
    // Equal from and to angles make a clip that holds one pose, which lets a test tell the active
    // state from the arm's angle.
    auto clip = std::make_shared<AnimationClip>(name, length, loop);
    clip->AddRotationKey(path, 0.0f, AboutX(from));
    clip->AddRotationKey(path, length, AboutX(to));
    return clip;
}

// A scene with the animation system and a small skeleton: Body/Arm/Hand.
class AnimationTest : public ::testing::Test {
  protected:
    AnimationTest() {
        // Time, random numbers and logging are global, so they are put into a known state here to
        // keep one test from affecting the next.
        TimeState::Get().Reset();
        Random::Seed(1);
        Log::SetStderrEnabled(false);
        scene.AddSystem<AnimationSystem>();
        body = &scene.CreateObject("Body");
        arm = &scene.CreateObject("Arm", &body->transform());
        hand = &scene.CreateObject("Hand", &arm->transform());
        // This offset is the hand's rest pose, which blending tests expect it to return to.
        hand->transform().SetLocalPosition({0, -0.3f, 0});
    }
    ~AnimationTest() override { Log::SetStderrEnabled(true); }

    Animator& AddAnimator(std::shared_ptr<AnimatorController> controller) {
        Animator& animator = body->AddComponent<Animator>();
        animator.controller = std::move(controller);
        return animator;
    }
    // Angle of the arm about x, degrees in (-180, 180].
    float ArmAngle() const {
        // The angle is measured by turning the down vector with the arm's local rotation, so
        // Body's own rotation does not affect it.
        Vector3 down = arm->transform().localRotation() * Vector3::down();
        return Vector3::SignedAngle(Vector3::down(), down, Vector3::right());
    }

    Scene scene;
    GameObject* body = nullptr;
    GameObject* arm = nullptr;
    GameObject* hand = nullptr;
};

}  // namespace engine::testing
