/*
 * Walks one scene through a chain of changes and checks after each which camera Camera::main()
 * returns: cameras are added, tagged, disabled, re-parented and destroyed, and a scene load brings
 * in another. Each expectation rests on the tags, states and objects left by the lines above it,
 * so the steps can't be reordered.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/render/camera.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

Camera& AddCamera(Scene& scene, const char* name, const char* tag, float depth) {
    GameObject& object = scene.CreateObject(name);
    object.SetTag(tag);
    Camera& camera = object.AddComponent<Camera>();
    camera.depth = depth;
    return camera;
}

// The main camera is the first enabled camera tagged "MainCamera", else the enabled one of
// the lowest depth; it follows every change the frame can make to that answer.
TEST(MainCameraTest, FollowsTagsEnablingDestructionAndLoads) {
    TimeState::Get().Reset();
    Scene scene;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& low = AddCamera(scene, "low", "Untagged", -1.0f);
    Camera& high = AddCamera(scene, "high", "Untagged", 3.0f);
    EXPECT_EQ(Camera::main(), &low) << "untagged: the lowest depth";

    // On depth alone 5 would lose to -1 and 3, so only the tag can make this camera win.
    Camera& tagged = AddCamera(scene, "tagged", "MainCamera", 5.0f);
    EXPECT_EQ(Camera::main(), &tagged);
    high.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &high) << "the first tagged one in creation order";
    high.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &tagged) << "a disabled camera is passed over";
    high.SetEnabled(true);
    Transform& rig = scene.CreateObject("rig").transform();
    high.transform().SetParent(&rig);
    rig.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &tagged) << "so is one under an inactive parent";
    rig.gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), &high) << "re-parenting keeps its place";

    scene.Destroy(high.gameObject());
    EXPECT_EQ(Camera::main(), &high) << "destruction takes effect at the end of the frame";
    scene.Step(kFrame);
    EXPECT_EQ(Camera::main(), &tagged);
    // With high destroyed and no tag left, depth decides again, and low's -1 beats 5.
    tagged.gameObject().SetTag("Untagged");
    EXPECT_EQ(Camera::main(), &low);

    // The camera is created inside the callback, so the test has no reference to compare and
    // checks the name instead.
    SceneList::Register(91, [](Scene& loaded) {
        AddCamera(loaded, "loaded", "MainCamera", 0.0f);
        return true;
    });
    ASSERT_TRUE(scene.LoadSceneNow(91));
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject().name(), "loaded");
}

}  // namespace
}  // namespace engine
