/*
 * Checks when a state behaviour stays enabled, what it does without an agent, and in which order
 * it runs its hooks. A recording subclass writes each hook into a list, and Add makes the enter
 * and exit events write into the same list, so one comparison covers the order of both. The tests
 * then step frames or toggle the behaviour and read the list, the update counter and the routine's
 * flag.
 */
#include "ai/core/state_behaviour.h"

#include "ai_fixture.h"
#include "platform/core/routine.h"

namespace ai_test {
namespace {

using TarvixAISpace::StateBehaviour;
using TarvixAISpace::StateSet;

// A behaviour on the shared base: records its hooks, and runs a routine that would set a flag
// after one second.
class RecordingBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(RecordingBehaviour, StateBehaviour)

  public:
    RecordingBehaviour() : RecordingBehaviour({State::attack}, MissingAgent::silent) {}
    RecordingBehaviour(StateSet states, MissingAgent missing) : StateBehaviour(states, missing) {}

    std::vector<std::string> calls;
    bool routineFinished = false;
    int timer = 0;

  protected:
    void PrepareAtStart() override { calls.push_back("prepare"); }
    void StartInState() override { calls.push_back("start"); }
    // The routine begins on entry, so a behaviour disabled within the following second must take
    // it down too.
    void StateEntered() override {
        calls.push_back("entered");
        StartRoutine(Finish());
    }
    void StateUpdate() override { ++timer; }
    // Clearing the counter lets a test see that the reset really ran, since updates had raised it
    // before.
    void ResetOnDisable() override {
        calls.push_back("reset");
        timer = 0;
    }
    void RoutinesStopped() override { calls.push_back("routines stopped"); }

  private:
    // The flag is set only if the routine survives its full second; stopped earlier, it stays
    // false.
    engine::Routine Finish() {
        co_await engine::WaitSeconds{1.0f};
        routineFinished = true;
    }
};

class StateBehaviourTest : public AiTest {
  protected:
    // The behaviour is built by hand because it takes constructor arguments, and the reference is
    // taken before the move hands ownership to the object. Listeners are attached after
    // AddComponent, so events raised while attaching are missed, and clear() drops the hooks
    // recorded by then.
    RecordingBehaviour& Add(GameObject& object, StateSet states,
                            StateBehaviour::MissingAgent missing) {
        auto behaviour = std::make_unique<RecordingBehaviour>(states, missing);
        RecordingBehaviour& added = *behaviour;
        object.AddComponent(std::move(behaviour));
        added.onStateEnter.AddListener([&added] { added.calls.push_back("enter event"); });
        added.onStateExit.AddListener([&added] { added.calls.push_back("exit event"); });
        added.calls.clear();
        return added;
    }
};

// Each case starts an agent in normal or alert. In the second, for example, the agent starts in
// alert while the behaviour serves normal alone, so it must end up disabled without its "start"
// hook.
TEST_F(StateBehaviourTest, StaysEnabledAtStartOnlyWhenTheAgentIsInAServedState) {
    struct Case {
        bool startNormal;
        StateSet served;
        bool staysEnabled;
    };
    const std::vector<Case> cases = {
        {true, {State::normal}, true},
        {false, {State::normal}, false},
        {false, {State::normal, State::alert}, true},
        // An attack behaviour serves `attack` only, though its slot also serves
        // `returningToAlert`.
        {false, {State::attack}, false},
    };
    for (const Case& c : cases) {
        TarvixAI& agent = MakeAgent({-5, 0, -5});
        agent.useNormalStateOnAwake = c.startNormal;
        agent.useAlertStateOnAwake = !c.startNormal;
        RecordingBehaviour& behaviour =
            Add(agent.gameObject(), c.served, StateBehaviour::MissingAgent::silent);
        Run(2);
        EXPECT_EQ(behaviour.enabled(), c.staysEnabled) << "case " << (&c - cases.data());
        EXPECT_EQ(behaviour.calls.front(), "prepare");  // the state-free start steps run anyway
        const bool started = std::find(behaviour.calls.begin(), behaviour.calls.end(), "start") !=
                             behaviour.calls.end();
        EXPECT_EQ(started, c.staysEnabled);
        // The next case puts its agent on the same spot, so this one is removed first and given a
        // frame to go.
        scene.Destroy(agent.gameObject());
        Run(1);
    }
}

TEST_F(StateBehaviourTest, WithoutAnAgentItWarnsOnlyWhenAskedAndNeverActs) {
    for (const auto missing :
         {StateBehaviour::MissingAgent::warn, StateBehaviour::MissingAgent::silent}) {
        GameObject& object = scene.CreateObject("NoAgent");
        // The capture must exist before Add, because the first failed lookup already happens while
        // attaching.
        engine::LogCapture log;
        RecordingBehaviour& behaviour = Add(object, {State::normal}, missing);
        behaviour.SetEnabled(false);
        behaviour.SetEnabled(true);  // enabled before its first frame: the lookup fails again
        // One warning comes from attaching and one from enabling again, hence two; the silent
        // variant logs none.
        const int warnings = missing == StateBehaviour::MissingAgent::warn ? 2 : 0;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), warnings);
        EXPECT_EQ(log.Contains("No Tarvix AI component found in the game object.",
                               engine::LogLevel::Warning),
                  warnings > 0);
        Run(3);
        EXPECT_FALSE(behaviour.enabled());  // its start disabled it
        EXPECT_EQ(behaviour.timer, 0);
        scene.Destroy(object);
        Run(1);
    }
}

TEST_F(StateBehaviourTest, DisablingStopsItsRoutinesAndResetsBeforeTheExitEvent) {
    TarvixAI& agent = MakeAgent({-5, 0, -5});
    agent.useNormalStateOnAwake = false;
    agent.useAlertStateOnAwake = true;
    RecordingBehaviour& behaviour =
        Add(agent.gameObject(), {State::alert}, StateBehaviour::MissingAgent::silent);
    // Add hooks its listeners up too late for the first enter event, so the behaviour is switched
    // off and on again, with the list cleared between, to record a whole cycle.
    behaviour.SetEnabled(false);
    behaviour.calls.clear();
    behaviour.SetEnabled(true);
    Run(10);
    // Ten frames give ten updates, so the first frame, which also runs the start hooks, already
    // counts as one.
    EXPECT_EQ(behaviour.timer, 10);
    behaviour.SetEnabled(false);
    // Two seconds are twice the routine's wait, so a routine that outlived the disabling would
    // have set its flag by now.
    RunSeconds(2.0f);
    EXPECT_FALSE(behaviour.routineFinished);
    EXPECT_EQ(behaviour.timer, 0);
    // The first two entries come from enabling, the next two from the first frame and the last
    // three from disabling. The exit event comes last, so its listeners find the routines stopped
    // and the values reset.
    const std::vector<std::string> expected = {"enter event",      "entered", "prepare",   "start",
                                               "routines stopped", "reset",   "exit event"};
    EXPECT_EQ(behaviour.calls, expected);
}

}  // namespace
}  // namespace ai_test
