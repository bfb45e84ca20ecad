/*
 * Pins down which calls a component receives in a frame, in which order, and when creation and
 * destruction take effect. Recorders write into one shared journal; a test changes the scene,
 * steps it, and compares what TakeJournal returns, which also empties the journal for the next
 * phase. Whether "fixed" appears depends on the step length against fixedDeltaTime, so tests
 * either set the two equal or count on time adding up over frames.
 */
#include <gtest/gtest.h>

#include "recorder.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using Journal = std::vector<std::string>;

// Component whose update creates and destroys other objects mid-frame.
class Spawner : public Component {
    SANDBOX_COMPONENT(Spawner, Component)

  public:
    Handle<GameObject> victim;
    Handle<GameObject> spawned;
    void OnUpdate() override {
        // Spawns only once: the handle is empty in the first update and refers to the new object
        // afterwards.
        if (!spawned) {
            GameObject& object = scene().CreateObject("spawned");
            Recorder& recorder = object.AddComponent<Recorder>();
            // Set after AddComponent has already logged the creation calls, so those appear under
            // the default label "r".
            recorder.label = "s";
            spawned = object;
            // Only requests the destruction. The victim still gets its late update in this frame.
            scene().Destroy(victim);
        }
    }
};

TEST_F(SceneTest, LifecycleRunsInFrameOrder) {
    // With the fixed step as long as the frame, each Step below runs exactly one fixed update.
    TimeState::Get().fixedDeltaTime = 1.0f / 60.0f;
    GameObject& object = scene.CreateObject("a");
    // The first recorder's label is set after its creation call has already run.
    Recorder& recorder = AddRecorder(object, "a");
    EXPECT_THAT(TakeJournal(), ElementsAre("r.create", "r.enable"));
    (void)recorder;

    scene.Step(1.0f / 60.0f);
    EXPECT_THAT(TakeJournal(), ElementsAre("a.start", "a.fixed", "a.update", "a.late"));

    // The frame in between logs nothing at all, and enabling again brings no second "start".
    recorder.SetEnabled(false);
    scene.Step(1.0f / 60.0f);
    recorder.SetEnabled(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("a.disable", "a.enable"));

    // Logs nothing yet. The object goes through one more full frame and is then disabled and
    // destroyed at its end.
    scene.Destroy(object);
    EXPECT_THAT(TakeJournal(), ElementsAre());
    scene.Step(1.0f / 60.0f);
    EXPECT_THAT(TakeJournal(),
                ElementsAre("a.fixed", "a.update", "a.late", "a.disable", "a.destroy"));
}

// Overrides nothing the frame calls.
class Quiet : public Component {
    SANDBOX_COMPONENT(Quiet, Component)
};

// Inherits the recorder's calls and declares itself.
class DeclaredRecorder : public Recorder {
    SANDBOX_COMPONENT(DeclaredRecorder, Recorder)
};

// Overrides an update without declaring itself: its base's type says it has none.
class UndeclaredUpdater : public Quiet {
  public:
    void OnUpdate() override { Recorder::Journal().push_back("u.update"); }
};

TEST_F(SceneTest, OnlyTypesThatOverrideAFrameCallReceiveIt) {
    GameObject& object = scene.CreateObject("a");
    const Component& quiet = object.AddComponent<Quiet>();
    const Component& declared = object.AddComponent<DeclaredRecorder>();
    // Added through its concrete type, the override can be seen although the class never declares
    // itself.
    const Component& added = object.AddComponent<UndeclaredUpdater>();
    // Added as a plain component (as a scene file adds them), it is known only by its type.
    const Component& loaded = object.AddComponent(std::make_unique<UndeclaredUpdater>());
    EXPECT_EQ(quiet.frameCalls(), 0);
    // The calls are bit flags. DeclaredRecorder overrides nothing itself, so all three come from
    // the base class.
    EXPECT_EQ(declared.frameCalls(), kUpdateCall | kLateUpdateCall | kFixedUpdateCall);
    EXPECT_EQ(added.frameCalls(), kUpdateCall);
    // With only the type to go by, the declaration cannot be relied on, so the component is given
    // every frame call and its update is not lost.
    EXPECT_EQ(loaded.frameCalls(), kEveryFrameCall);
    TakeJournal();

    TimeState::Get().fixedDeltaTime = 1.0f / 60.0f;
    scene.Step(1.0f / 60.0f);
    // Calls go phase by phase and not component by component: both updates come before the first
    // late update. The recorder keeps the label "r" because nobody set one.
    EXPECT_THAT(TakeJournal(),
                ElementsAre("r.start", "r.fixed", "r.update", "u.update", "u.update", "r.late"));
}

TEST_F(SceneTest, FixedStepsFollowAccumulatedTime) {
    GameObject& object = scene.CreateObject("a");
    AddRecorder(object, "a");
    TakeJournal();
    // 0.02 s steps at 60 frames per second: 0, 1 or 2 steps per frame, 50 per second.
    int fixed = 0;
    // Sixty frames make one second, and 1 / 0.02 gives the 50 steps. The first frame, about 0.0167
    // s, is too short for a step; its time is carried over, not dropped.
    for (int frame = 0; frame < 60; ++frame) {
        scene.Step(1.0f / 60.0f);
        for (const std::string& call : TakeJournal()) {
            fixed += call == "a.fixed" ? 1 : 0;
        }
    }
    EXPECT_EQ(fixed, 50);
}

TEST_F(SceneTest, ObjectsCreatedAndDestroyedMidFrame) {
    GameObject& victim = scene.CreateObject("victim");
    AddRecorder(victim, "v");
    GameObject& spawner = scene.CreateObject("spawner");
    spawner.AddComponent<Spawner>().victim = victim;
    TakeJournal();

    // Half of a 0.02 s fixed step, so this frame has no "fixed" entry.
    scene.Step(0.01f);
    // The spawned recorder is created at once but starts only on the next frame; the victim
    // finishes this frame and is destroyed at its end.
    EXPECT_THAT(TakeJournal(), ElementsAre("v.start", "v.update", "r.create", "r.enable", "v.late",
                                           "v.disable", "v.destroy"));
    // Now 0.02 s have added up, so the spawned recorder gets a fixed update in its first full
    // frame, after its start.
    scene.Step(0.01f);
    EXPECT_THAT(TakeJournal(), ElementsAre("s.start", "s.fixed", "s.update", "s.late"));
}

TEST_F(SceneTest, InactiveObjectsDeferCreationUntilActivated) {
    GameObject& parent = scene.CreateObject("parent");
    GameObject& child = scene.CreateObject("child", &parent.transform());
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // On an inactive object the creation calls wait, so the label set next is already in place
    // when they run and they are logged as "c".
    Recorder& recorder = child.AddComponent<Recorder>();
    recorder.label = "c";
    scene.Step(0.01f);
    EXPECT_THAT(TakeJournal(), ElementsAre());

    parent.SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("c.create", "c.enable"));
    // Only this line logs "c.disable". Switching the parent off changes nothing for a child
    // already inactive, and switching the child back on has no effect while the parent is off.
    child.SetActive(false);
    parent.SetActive(false);
    child.SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("c.disable"));
    EXPECT_FALSE(recorder.isActiveAndEnabled());
}

TEST_F(SceneTest, DeferredCreationRunsCallsAtTheEndOrNever) {
    scene.BeginDeferredCreation();
    GameObject& kept = scene.CreateObject("kept");
    AddRecorder(kept, "k");
    EXPECT_THAT(TakeJournal(), ElementsAre());
    // Passing true runs the creation calls that were held back, by now with the label "k".
    scene.EndDeferredCreation(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("k.create", "k.enable"));

    scene.BeginDeferredCreation();
    Handle<GameObject> dropped = scene.CreateObject("dropped");
    AddRecorder(*dropped, "d");
    // Passing false discards what was created since the matching Begin. Its components were never
    // created as far as calls go, so they get no disable or destroy call either.
    scene.EndDeferredCreation(false);
    EXPECT_FALSE(dropped);
    EXPECT_THAT(TakeJournal(), ElementsAre());
}

TEST_F(SceneTest, DelayedDestructionFirstRequestWinsAndChildrenGoToo) {
    GameObject& parent = scene.CreateObject("parent");
    Handle<GameObject> child = scene.CreateObject("child", &parent.transform());
    Handle<GameObject> handle = parent;
    scene.Destroy(parent, 0.5f);
    scene.Destroy(parent, 0.0f);  // ignored: the first request stands
    scene.Run(20, 0.02f);         // 0.4 s
    EXPECT_TRUE(handle);
    // Brings the total to 26 frames, 0.52 s, just past the requested 0.5 s.
    scene.Run(6, 0.02f);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(child);
    EXPECT_TRUE(scene.objects().empty());
}

TEST_F(SceneTest, DestroyingAComponentLeavesTheObject) {
    GameObject& object = scene.CreateObject("a");
    Handle<Recorder> recorder = AddRecorder(object, "a");
    scene.Destroy(*recorder);
    // The component lives on until the end of the next frame, as a destroyed object does.
    EXPECT_TRUE(recorder);
    scene.Step(0.01f);
    EXPECT_FALSE(recorder);
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(object.components().size(), 1u);  // the transform stays
}

// Uses a handle that the test leaves empty, to show what happens to the rest of a call after a
// failed Require.
class Dereferencer : public Component {
    SANDBOX_COMPONENT(Dereferencer, Component)

  public:
    Handle<GameObject> target;
    int reached = 0;
    void OnUpdate() override {
        // With an empty handle, control leaves OnUpdate here, so the counter below only counts
        // calls that had a target.
        Require(target).SetName("touched");
        ++reached;
    }
};

TEST_F(SceneTest, MissingReferenceEndsTheCallAndIsLogged) {
    LogCapture log;
    GameObject& object = scene.CreateObject("a");
    Dereferencer& user = object.AddComponent<Dereferencer>();
    scene.Step(0.01f);
    scene.Step(0.01f);
    EXPECT_EQ(user.reached, 0);
    // One error for each of the two frames: a failed call does not stop the component from being
    // called again.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("missing reference in Dereferencer (OnUpdate) on \"a\""));
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(SceneTest, DestroyingAComponentBeforeItStartsIsSafe) {
    GameObject& object = scene.CreateObject("a");
    Recorder& early = AddRecorder(object, "early");
    AddRecorder(object, "kept");
    // Removed while its start is still pending. The next frame has to skip it and still start the
    // recorder added after it.
    scene.DestroyImmediate(early);
    TakeJournal();
    scene.Step(0.01f);
    EXPECT_THAT(TakeJournal(), ElementsAre("kept.start", "kept.update", "kept.late"));
}

}  // namespace
}  // namespace engine::testing
