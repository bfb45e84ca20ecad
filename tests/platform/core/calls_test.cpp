/*
 * Drives the calls that reach a component outside the plain frame loop: coroutine routines, calls
 * scheduled by name, messages sent through the hierarchy and events with stored bindings. The
 * tests advance the scene in frames of 0.02 s and then compare either the walker's own step list
 * or the recorder's shared journal with the expected order. Both logs keep growing, so a test
 * empties them before a phase whose entries it wants to see alone.
 */
#include <gtest/gtest.h>

#include "recorder.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

// Logs each stage of a routine together with the frame it ran in, so a test can tell both how far
// the routine got and when.
class Walker : public Component {
    SANDBOX_COMPONENT(Walker, Component)

  public:
    std::vector<std::string> steps;
    RoutineId walk = 0;

    // Walk awaits this as a nested routine, so "end" can only be logged after "resumed".
    static Routine Pause(Walker* self) {
        self->steps.push_back("pause");
        co_await WaitSeconds{0.1f};
        self->steps.push_back("resumed");
    }
    static Routine Walk(Walker* self) {
        self->steps.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await WaitSeconds{0.5f};
        self->steps.push_back("half@" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        self->steps.push_back("next@" + std::to_string(Time::frameCount()));
        co_await Pause(self);
        self->steps.push_back("end@" + std::to_string(Time::frameCount()));
    }
    // Runs in the first frame, hence "begin@1". StartRoutine runs the body up to its first wait
    // before it returns, which the tests below rely on when they expect one step from a routine
    // they end at once.
    void OnStart() override { walk = StartRoutine(Walk(this)); }
};

TEST_F(SceneTest, RoutinesWaitGameSecondsAcrossFrames) {
    Walker& walker = scene.CreateObject("w").AddComponent<Walker>();
    // Forty frames are 0.8 s, enough for the whole walk. The nested 0.1 s wait takes five frames
    // from frame 27, and Walk goes on in frame 32, the frame in which Pause finishes.
    scene.Run(40, 0.02f);
    // 0.5 s of 0.02 s frames from frame 1 lands on frame 26; then one frame; then 0.1 s.
    EXPECT_THAT(walker.steps,
                ElementsAre("begin@1", "half@26", "next@27", "pause", "resumed", "end@32"));
}

TEST_F(SceneTest, RoutinesSurviveDisableButStopOnDeactivateOrStop) {
    GameObject& object = scene.CreateObject("w");
    Walker& walker = object.AddComponent<Walker>();
    scene.Step(0.02f);
    walker.SetEnabled(false);
    // One frame has already run, so these 25 end at frame 26, just where the 0.5 s wait is over
    // and "half" becomes the second step.
    scene.Run(25, 0.02f);
    EXPECT_EQ(walker.steps.size(), 2u);  // still running while only disabled

    walker.steps.clear();
    walker.SetEnabled(true);
    walker.StartRoutine(Walker::Walk(&walker));
    // Ends the routine just started and also the one from OnStart, which is still waiting at
    // NextFrame. Activating again revives neither and does not repeat OnStart; otherwise more than
    // the one "begin" would be logged.
    object.SetActive(false);
    object.SetActive(true);
    scene.Run(40, 0.02f);
    EXPECT_EQ(walker.steps.size(), 1u);  // the routine ended with the deactivation

    walker.steps.clear();
    const RoutineId id = walker.StartRoutine(Walker::Walk(&walker));
    walker.StopRoutine(id);
    scene.Run(40, 0.02f);
    EXPECT_EQ(walker.steps.size(), 1u);
}

TEST_F(SceneTest, RoutineEndsWithItsDestroyedOwner) {
    GameObject& object = scene.CreateObject("w");
    // Held by handle because a plain reference would dangle once the object is gone, while a
    // handle can still be tested.
    Handle<Walker> walker = object.AddComponent<Walker>();
    scene.Step(0.02f);
    scene.Destroy(object);
    scene.Run(40, 0.02f);  // resuming would touch freed memory (caught by the sanitizer build)
    EXPECT_FALSE(walker);
}

TEST_F(SceneTest, ScheduledCallsRepeatAndCancelByName) {
    GameObject& object = scene.CreateObject("a");
    Recorder& recorder = AddRecorder(object, "a");
    recorder.InvokeRepeating("Ping", 0.1f, 0.2f);
    // A second, single call under the same name, due later than the repeating ones, so that
    // cancelling has two entries to remove.
    recorder.Invoke("Ping", 1.0f);
    EXPECT_TRUE(recorder.IsInvoking("Ping"));
    EXPECT_FALSE(recorder.IsInvoking("Say"));
    recorder.SetEnabled(false);  // scheduled calls survive disabling
    TakeJournal();

    int pings = 0;
    auto countPings = [&] {
        for (const std::string& call : TakeJournal()) {
            pings += call == "a.Ping" ? 1 : 0;
        }
    };
    scene.Run(30, 0.02f);  // 0.6 s: pings at 0.1, 0.3, 0.5
    countPings();
    EXPECT_EQ(pings, 3);

    // Removes both the repeating call, next due at 0.7 s, and the single one at 1.0 s. The 50
    // frames that follow reach 1.6 s, so either would have raised the count.
    recorder.CancelInvoke("Ping");
    EXPECT_FALSE(recorder.IsInvoking());
    scene.Run(50, 0.02f);
    countPings();
    EXPECT_EQ(pings, 3);
}

TEST_F(SceneTest, SchedulingAnUnknownOperationWarns) {
    LogCapture log;
    Recorder& recorder = AddRecorder(scene.CreateObject("a"), "a");
    // An unknown name is dropped when it is scheduled, not when it falls due: nothing is pending
    // and the warning is already logged, with no frame run.
    recorder.Invoke("Nothing", 0.1f);
    EXPECT_FALSE(recorder.IsInvoking());
    EXPECT_TRUE(log.Contains("Recorder.Nothing", LogLevel::Warning));
}

TEST_F(SceneTest, MessagesGoUpTheHierarchyWithOrWithoutReceivers) {
    GameObject& root = scene.CreateObject("root");
    GameObject& middle = scene.CreateObject("middle", &root.transform());
    GameObject& leaf = scene.CreateObject("leaf", &middle.transform());
    AddRecorder(root, "root");
    AddRecorder(leaf, "leaf");
    TakeJournal();

    // The object itself is asked first, then its ancestors. The middle object has no recorder and
    // is passed over without ending the climb.
    EXPECT_TRUE(leaf.SendMessageUpwards("Say", std::string("hi")));
    EXPECT_THAT(TakeJournal(), ElementsAre("leaf.Say(hi)", "root.Say(hi)"));
    EXPECT_TRUE(middle.SendMessageUpwards("Ping"));
    EXPECT_THAT(TakeJournal(), ElementsAre("root.Ping"));
    // SendMessage stays on the one object, so recorders above and below do not count and the
    // result is false.
    EXPECT_FALSE(middle.SendMessage("Ping"));
    EXPECT_FALSE(leaf.SendMessageUpwards("Unknown"));
    EXPECT_TRUE(root.BroadcastMessage("Ping"));
    EXPECT_THAT(TakeJournal(), ElementsAre("root.Ping", "leaf.Ping"));
}

TEST_F(SceneTest, ConfiguredEventsCallBindingsThenListeners) {
    Handle<Recorder> recorder = AddRecorder(scene.CreateObject("a"), "a");
    TakeJournal();
    Event event;
    // The binding names its target by handle, its operation by string, and carries the argument to
    // pass at each Invoke.
    event.AddBinding(recorder, "Say", std::string("5"));
    int heard = 0;
    event.AddListener([&] { ++heard; });
    event.Invoke();
    EXPECT_THAT(TakeJournal(), ElementsAre("a.Say(5)"));
    EXPECT_EQ(heard, 1);

    // Destroying the recorder logs its own last calls, which are taken out of the journal before
    // the event fires again.
    scene.DestroyImmediate(*recorder);
    TakeJournal();
    event.Invoke();  // an absent target is skipped
    EXPECT_THAT(TakeJournal(), ElementsAre());
    EXPECT_EQ(heard, 2);
}

}  // namespace
}  // namespace engine::testing
