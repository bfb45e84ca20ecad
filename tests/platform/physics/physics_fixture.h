/*
 * Gives the physics tests a scene with a PhysicsWorld, helpers that place objects in it with
 * colliders or bodies, and calls that advance it by frames or by exact fixed steps. A ContactLog
 * on an object turns the calls it receives into strings that a test can count or compare in order,
 * and Near checks vectors within a tolerance. Time, the random generator and the logging switch
 * are global, so the fixture sets them for each test.
 */
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace engine::testing {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Records every contact and trigger call it receives as "<label>.<call>:<other object>".
class ContactLog : public Component {
    SANDBOX_COMPONENT(ContactLog, Component)

  public:
    std::string label = "log";
    std::vector<std::string> calls;
    // Whole collisions are kept for begins only; stays and ends leave just their entry in calls.
    std::vector<Collision> begins;

    void OnCollisionBegin(const Collision& c) override {
        Note("begin", c.gameObject->name());
        begins.push_back(c);
    }
    void OnCollisionStay(const Collision& c) override { Note("stay", c.gameObject->name()); }
    void OnCollisionEnd(const Collision& c) override { Note("end", c.gameObject->name()); }
    // Triggers use words of their own, so Count never mixes them with collisions.
    void OnTriggerBegin(Collider& other) override { Note("enter", other.gameObject().name()); }
    void OnTriggerStay(Collider& other) override { Note("inside", other.gameObject().name()); }
    void OnTriggerEnd(Collider& other) override { Note("exit", other.gameObject().name()); }

    // Takes the bare call word: an entry must start with it and a colon, so Count("enter") counts
    // "enter:walker".
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& entry : calls) {
            n += entry.rfind(call + ":", 0) == 0 ? 1 : 0;
        }
        return n;
    }

  private:
    void Note(const char* call, const std::string& other) {
        calls.push_back(std::string(call) + ":" + other);
    }
};

// A fresh scene with a physics world, a fixed 1/60 s frame and a seeded generator.
class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest() {
        TimeState::Get().Reset();
        Random::Seed(7);
        Log::SetStderrEnabled(false);
    }
    ~PhysicsTest() override { Log::SetStderrEnabled(true); }

    Scene scene;
    // Must stay declared after scene, which its initialiser uses: members are initialised in order
    // of declaration.
    PhysicsWorld& world = scene.AddSystem<PhysicsWorld>();

    GameObject& Object(const std::string& name, const Vector3& position, int layer = 0,
                       Transform* parent = nullptr) {
        GameObject& object = scene.CreateObject(name, parent);
        // A world position, even with a parent. It is set before the caller adds a collider or
        // body, so those start in place.
        object.transform().SetPosition(position);
        object.SetLayer(layer);
        return object;
    }
    BoxCollider& StaticBox(const std::string& name, const Vector3& position, const Vector3& size,
                           int layer = 0) {
        // No Rigidbody is added, which is what keeps the box static.
        BoxCollider& box = Object(name, position, layer).AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    // The ground: a 200 m square slab whose top is at y = 0.
    BoxCollider& Ground() { return StaticBox("ground", {0, -0.5f, 0}, {200, 1, 200}); }
    Rigidbody& DynamicSphere(const std::string& name, const Vector3& position, float radius = 0.5f,
                             int layer = 0) {
        GameObject& object = Object(name, position, layer);
        object.AddComponent<SphereCollider>().SetRadius(radius);
        return object.AddComponent<Rigidbody>();
    }
    Rigidbody& DynamicBox(const std::string& name, const Vector3& position,
                          const Vector3& size = Vector3::one(), int layer = 0) {
        GameObject& object = Object(name, position, layer);
        object.AddComponent<BoxCollider>().SetSize(size);
        return object.AddComponent<Rigidbody>();
    }
    // Frames of 1/60 s: fixed steps of 0.02 s run as the time accumulates.
    void Frames(int count) { scene.Run(count, 1.0f / 60.0f); }
    // Exactly `count` fixed steps (frames of 0.02 s).
    void Steps(int count) { scene.Run(count, 0.02f); }
};

// The tolerance bounds the length of the difference, not each axis: 0.0008 off on all three axes
// is about 0.0014 and fails the default of 0.001. A NaN component fails too, as its comparison is
// false, and a tolerance of 0 allows no difference at all.
inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = 1e-3f) {
    if ((actual - expected).magnitude() <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
           << tolerance << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

}  // namespace engine::testing
