/*
 * Checks how a TransformWatch reports movement. Watch gives a key for a transform, moving that
 * transform or one of its ancestors marks the key, and TakeMoved hands out the marked keys and
 * clears them. Tests therefore follow a cycle of watch, move, take, and a second take without a
 * move in between must be empty. Keys are the only link back to a transform, so the last test also
 * covers when they are let go and given out again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "recorder.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Returns a copy of the keys, because TakeMoved only gives a reference and a test should not
// depend on what later calls do with that list.
std::vector<uint32_t> Moved(TransformWatch& watch) {
    const std::vector<uint32_t>& keys = watch.TakeMoved();
    return {keys.begin(), keys.end()};
}

// Each way of moving a transform notes it once; what did not move is not noted.
TEST_F(SceneTest, AWatchNotesEveryKindOfMoveOnce) {
    // One way of moving a transform. Moves defaults to true, so only a case that must leave the
    // transform where it was has to spell out false.
    struct Case {
        const char* name;
        std::function<void(Transform&)> move;
        bool moves = true;
    };
    const Case cases[] = {
        {"SetPosition",
         [](Transform& t) {
             t.SetPosition({1, 2, 3});
         }},
        {"SetRotation", [](Transform& t) { t.SetRotation(Quaternion::Euler(0, 30, 0)); }},
        {"SetPositionAndRotation",
         [](Transform& t) {
             t.SetPositionAndRotation({1, 0, 0}, Quaternion::Euler(10, 0, 0));
         }},
        {"SetLocalPosition",
         [](Transform& t) {
             t.SetLocalPosition({0, 1, 0});
         }},
        {"SetLocalRotation", [](Transform& t) { t.SetLocalRotation(Quaternion::Euler(0, 0, 5)); }},
        {"SetLocalScale",
         [](Transform& t) {
             t.SetLocalScale({2, 2, 2});
         }},
        {"Translate",
         [](Transform& t) {
             t.Translate({0, 0, 1});
         }},
        {"Rotate",
         [](Transform& t) {
             t.Rotate({0, 15, 0});
         }},
        {"RotateAround",
         [](Transform& t) {
             t.RotateAround({5, 0, 0}, {0, 1, 0}, 20);
         }},
        {"LookAt",
         [](Transform& t) {
             t.LookAt({0, 0, -10});
         }},
        {"SetForward",
         [](Transform& t) {
             t.SetForward({1, 0, 0});
         }},
        {"the parent moves",
         [](Transform& t) {
             t.parent()->SetPosition({0, 3, 0});
         }},
        {"the grandparent turns",
         [](Transform& t) { t.parent()->parent()->SetRotation(Quaternion::Euler(0, 90, 0)); }},
        {"re-parented", [](Transform& t) { t.SetParent(nullptr); }},
        {"a refused non-finite position leaves it unmoved",
         [](Transform& t) {
             // The position is refused because of its not-a-number component. A refused change
             // must not mark the key either, or users of the watch would react to a move that
             // never happened.
             t.SetPosition({std::nanf(""), 0, 0});
         },
         false},
    };
    for (const Case& c : cases) {
        // New objects for each case, so no case starts from where an earlier one left its
        // transforms. The chain is three deep because some cases reach for the parent and the
        // grandparent of the watched transform.
        Transform& top = scene.CreateObject("top").transform();
        Transform& middle = scene.CreateObject("middle", &top).transform();
        Transform& watched = scene.CreateObject("watched", &middle).transform();
        Transform& bystander = scene.CreateObject("bystander").transform();
        TransformWatch watch;
        const uint32_t key = watch.Watch(watched);
        // Its key is not needed: ElementsAre(key) below accepts exactly one element, so a wrongly
        // noted bystander fails the check without being named.
        watch.Watch(bystander);
        // Neither creating an object nor starting to watch it counts as a move. Taking here also
        // makes sure that the list is empty before the case runs.
        EXPECT_THAT(Moved(watch), IsEmpty()) << c.name << ": nothing moved yet";
        c.move(watched);
        c.move(watched);  // twice: still noted once
        if (c.moves) {
            EXPECT_THAT(Moved(watch), ElementsAre(key)) << c.name;
        } else {
            EXPECT_THAT(Moved(watch), IsEmpty()) << c.name;
        }
        EXPECT_THAT(Moved(watch), IsEmpty()) << c.name << ": taken already";
    }
}

// A parent dirty from an earlier move whose children nobody read still notes them again after
// they were taken: the watch hands them out refreshed.
TEST_F(SceneTest, AWatchedChildIsNotedAgainUnderAStillDirtyParent) {
    Transform& parent = scene.CreateObject("parent").transform();
    Transform& child = scene.CreateObject("child", &parent).transform();
    Transform& grandchild = scene.CreateObject("grandchild", &child).transform();
    TransformWatch watch;
    const uint32_t childKey = watch.Watch(child);
    const uint32_t grandchildKey = watch.Watch(grandchild);
    // No position is read inside the loop, since reading one could refresh the transforms and hide
    // the situation under test. Only TakeMoved stands between one move of the parent and the next.
    for (int frame = 0; frame < 3; ++frame) {
        parent.SetPosition({static_cast<float>(frame), 0, 0});
        // Both descendants are due in every frame, but the order in which they are reported is
        // left open.
        EXPECT_THAT(Moved(watch), UnorderedElementsAre(childKey, grandchildKey)) << frame;
    }
    // The children have no offset of their own, so the grandchild ends up at the parent's last x,
    // which is 2 in the third frame.
    EXPECT_FLOAT_EQ(grandchild.position().x, 2.0f);
}

// Keys come back for reuse once let go; a destroyed transform leaves the watch on its own.
TEST_F(SceneTest, AWatchLetsGoOfUnwatchedAndDestroyedTransforms) {
    Transform& a = scene.CreateObject("a").transform();
    GameObject& doomed = scene.CreateObject("doomed");
    TransformWatch watch;
    const uint32_t keyA = watch.Watch(a);
    // Watching a transform again returns the key it already has, so a repeated call does not use
    // up a second one.
    EXPECT_EQ(watch.Watch(a), keyA) << "watched once";
    const uint32_t keyDoomed = watch.Watch(doomed.transform());
    a.SetPosition({1, 0, 0});
    doomed.transform().SetPosition({1, 0, 0});
    // Destroyed after its move was noted but before the keys are taken. Its key has to vanish from
    // the waiting list, or the caller would get a key for a transform that no longer exists.
    scene.DestroyImmediate(doomed);
    EXPECT_THAT(Moved(watch), ElementsAre(keyA));
    // Letting go of a key is allowed after its transform was destroyed. Both keys are free from
    // here on, which is why the later check accepts either of them for the new transform.
    watch.Unwatch(keyDoomed);
    watch.Unwatch(keyA);
    a.SetPosition({2, 0, 0});
    EXPECT_THAT(Moved(watch), IsEmpty());
    Transform& b = scene.CreateObject("b").transform();
    const uint32_t keyB = watch.Watch(b);
    EXPECT_TRUE(keyB == keyA || keyB == keyDoomed);

    // Another watch takes a transform over; the first no longer reports it.
    TransformWatch other;
    // A transform reports to one watch at a time, the one that asked last. The move comes after
    // the handover, so only the second watch may list it.
    const uint32_t otherKey = other.Watch(b);
    b.SetPosition({0, 1, 0});
    EXPECT_THAT(Moved(watch), IsEmpty());
    EXPECT_THAT(Moved(other), ElementsAre(otherKey));
}

}  // namespace
}  // namespace engine::testing
