/*
 * Checks how poses combine from parent to child, what reparenting preserves, how objects and
 * components are looked up, and that unusable numbers never enter a transform. Each test builds a
 * small hierarchy in the fixture's scene and reads the results straight back. No frame is stepped,
 * so a write to a parent has to show in its children at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "recorder.h"

namespace engine::testing {
namespace {

// Compares axis by axis with a small tolerance, since turning and scaling leave rounding errors
// that an exact comparison would report.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(SceneTest, WorldPoseComposesDownTheHierarchy) {
    Transform& parent = scene.CreateObject("parent").transform();
    Transform& child = scene.CreateObject("child", &parent).transform();
    parent.SetPosition({1, 0, 0});
    parent.SetRotation(Quaternion::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});

    // A right turn maps local forward to world right; scale 2 doubles the offset.
    ExpectNear(child.position(), {3, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    // Applies scale, then rotation, then position: (0,0,1) doubles to (0,0,2), turns to (2,0,0)
    // and moves by (1,0,0) to (3,0,0). The inverse below undoes these in reverse order.
    ExpectNear(parent.TransformPoint({0, 0, 1}), {3, 0, 0});
    ExpectNear(parent.InverseTransformPoint({3, 0, 0}), {0, 0, 1});
    // A direction is only rotated. The scale of 2 and the position leave it alone, so the length
    // stays 1.
    ExpectNear(parent.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent.InverseTransformDirection({1, 0, 0}), {0, 0, 1});

    // The offset from the parent is (0,0,-4); turned back it points along local +x, and dividing
    // by the scale of 2 gives 2.
    child.SetPosition({1, 0, -4});
    ExpectNear(child.localPosition(), {2, 0, 0});  // world -z is the parent's local +x
    // The child keeps its local (2,0,0), so its world offset is still (0,0,-4) and it moves along
    // with the parent.
    parent.SetPosition({0, 5, 0});
    ExpectNear(child.position(), {0, 5, -4});
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPoseUnlessAsked) {
    Transform& a = scene.CreateObject("a").transform();
    Transform& b = scene.CreateObject("b").transform();
    Transform& item = scene.CreateObject("item").transform();
    a.SetPosition({0, 0, 10});
    a.SetRotation(Quaternion::Euler(0, 45, 0));
    b.SetPosition({-3, 2, 0});
    b.SetLocalScale({1, 2, 1});
    item.SetPosition({1, 1, 1});
    item.SetRotation(Quaternion::Euler(10, 20, 30));

    // Goes from no parent to the rotated one, on to the unevenly scaled one, and back to none. The
    // cast is needed because the braced list must have a single element type, which a bare nullptr
    // would prevent.
    for (Transform* parent : {&a, &b, static_cast<Transform*>(nullptr)}) {
        const Vector3 position = item.position();
        const Quaternion rotation = item.rotation();
        ASSERT_TRUE(item.SetParent(parent));
        ExpectNear(item.position(), position);
        // Compares the angle between the two and not their components, because q and -q stand for
        // the same rotation.
        EXPECT_LT(Quaternion::Angle(item.rotation(), rotation), 0.05f);
    }

    item.SetLocalPosition({0, 0, 1});
    // With false the local numbers are kept and the world pose follows from the new parent, the
    // reverse of the loop above.
    item.SetParent(&a, false);
    ExpectNear(item.localPosition(), {0, 0, 1});
    ExpectNear(item.position(), a.TransformPoint({0, 0, 1}));
}

TEST_F(SceneTest, HierarchyQueries) {
    Transform& root = scene.CreateObject("root").transform();
    Transform& arm = scene.CreateObject("arm", &root).transform();
    Transform& hand = scene.CreateObject("hand", &arm).transform();
    Transform& other = scene.CreateObject("other").transform();

    EXPECT_TRUE(hand.IsChildOf(root));
    EXPECT_TRUE(root.IsChildOf(root));  // lies under itself
    EXPECT_FALSE(root.IsChildOf(hand));
    EXPECT_FALSE(other.IsChildOf(root));
    EXPECT_FALSE(root.SetParent(&hand));  // would make a loop
    // The path is relative and leaves out the root's own name, unlike Path() and the scene's Find,
    // which begin at the topmost object.
    EXPECT_EQ(root.Find("arm/hand"), &hand);
    EXPECT_EQ(root.Find("arm/none"), nullptr);
    EXPECT_EQ(root.GetChild(0), &arm);
    // An index past the last child gives null, so callers can test the result instead of the
    // range.
    EXPECT_EQ(root.GetChild(1), nullptr);
    EXPECT_EQ(&hand.root(), &root);
    EXPECT_EQ(hand.Path(), "root/arm/hand");
    EXPECT_EQ(scene.Find("root/arm/hand"), &hand.gameObject());
    EXPECT_EQ(scene.Find("hand"), &hand.gameObject());

    // The hand's own flag stays set, but an inactive ancestor makes it inactive in the hierarchy,
    // and the scene's Find then passes over it.
    arm.gameObject().SetActive(false);
    EXPECT_FALSE(hand.gameObject().activeInHierarchy());
    EXPECT_TRUE(hand.gameObject().activeSelf());
    EXPECT_EQ(scene.Find("hand"), nullptr);
}

TEST_F(SceneTest, ComponentLookupByTypeThroughTheHierarchy) {
    GameObject& root = scene.CreateObject("root");
    GameObject& child = scene.CreateObject("child", &root.transform());
    GameObject& grandchild = scene.CreateObject("grandchild", &child.transform());
    // The child between the two recorders gets none, so each search from it must leave the object,
    // either downwards or upwards.
    Recorder& onGrandchild = AddRecorder(grandchild, "g");
    Recorder& onRoot = AddRecorder(root, "r");

    EXPECT_EQ(root.GetComponent<Recorder>(), &onRoot);
    EXPECT_EQ(child.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(child.GetComponentInChildren<Recorder>(), &onGrandchild);
    EXPECT_EQ(child.GetComponentInParent<Recorder>(), &onRoot);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 2u);
    EXPECT_EQ(grandchild.GetComponentsInParent<Recorder>().size(), 2u);
    EXPECT_NE(root.GetComponent<Transform>(), nullptr);
    EXPECT_EQ(root.GetComponent(Recorder::StaticType()), &onRoot);

    // Takes the grandchild out as well, so a search that skips inactive objects finds just the
    // root's recorder. Passing true counts both again.
    child.SetActive(false);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(child.GetComponentInChildren<Recorder>(true), &onGrandchild);
}

TEST_F(SceneTest, FindByTagAndLayers) {
    GameObject& player = scene.CreateObject("hero");
    player.SetTag("Player");
    player.SetLayer(8);
    // An out-of-range layer leaves the earlier value in place.
    player.SetLayer(40);  // refused
    EXPECT_EQ(player.layer(), 8);
    EXPECT_EQ(scene.FindWithTag("Player"), &player);
    EXPECT_EQ(scene.CreateObject("x").tag(), "Untagged");
    // Only the object made on the line above matches, as the hero's tag has been changed.
    EXPECT_EQ(scene.FindObjectsWithTag("Untagged").size(), 1u);

    Layers::SetName(8, "Player");
    EXPECT_EQ(Layers::NameToLayer("Player"), 8);
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("nope"), -1);
    // A name without a layer adds no bit, so the result is 256 + 16 = 272 from layers 8 and 4.
    const LayerMask mask = Layers::Mask({"Player", "Water", "nope"});
    EXPECT_EQ(mask.value, (1u << 8) | (1u << 4));
    EXPECT_TRUE(mask.Contains(8));
    // Shifting a 32-bit value by 32 is undefined in C++, so a bare shift would give no dependable
    // answer for this layer.
    EXPECT_FALSE(mask.Contains(32));
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(SceneTest, NonFiniteTransformWritesAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Transform& parent = scene.CreateObject("parent").transform();
    Transform& child = scene.CreateObject("child", &parent).transform();
    parent.SetPosition({1, 2, 3});
    child.SetLocalPosition({0, 1, 0});
    // Covers world and local setters as well as relative moves. The all-zero quaternion is finite,
    // but its length is 0, so it cannot be normalised into a rotation.
    const std::function<void(Transform&)> writes[] = {
        [&](Transform& t) {
            t.SetPosition({nan, 0, 0});
        },
        [&](Transform& t) {
            t.SetPosition({0, inf, 0});
        },
        [&](Transform& t) {
            t.SetLocalPosition({0, 0, -inf});
        },
        [&](Transform& t) { t.SetRotation(Quaternion(nan, 0, 0, 1)); },
        [&](Transform& t) { t.SetLocalRotation(Quaternion(0, 0, 0, 0)); },
        [&](Transform& t) {
            t.SetLocalScale({1, nan, 1});
        },
        [&](Transform& t) {
            t.SetEulerAngles({0, inf, 0});
        },
        [&](Transform& t) {
            t.Translate({nan, 0, 0});
        },
        [&](Transform& t) {
            t.Rotate({0, 1, 0}, nan);
        },
        [&](Transform& t) {
            t.RotateAround({0, 0, 0}, {0, 1, 0}, inf);
        },
    };
    LogCapture log;
    for (const auto& write : writes) {
        write(parent);
    }
    // Exact comparisons on purpose: a refused write must leave the old value untouched, not merely
    // close.
    EXPECT_EQ(parent.position(), Vector3(1, 2, 3));
    EXPECT_EQ(parent.rotation(), Quaternion::identity());
    EXPECT_EQ(parent.localScale(), Vector3::one());
    // Its local (0,1,0) on top of (1,2,3). A NaN let into the parent would spread to this position
    // too.
    EXPECT_EQ(child.position(), Vector3(1, 3, 3));
    // At least one error for each of the ten writes; a write may log more than one.
    EXPECT_GE(log.Count(LogLevel::Error), 10);
}

}  // namespace
}  // namespace engine::testing
