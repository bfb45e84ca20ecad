/*
 * Supplies the component and the fixture that the scene tests are built on. The component turns
 * each engine call into a line of text in one journal, and the fixture clears that journal and the
 * clock before a test, then offers helpers to add recorders and to take the entries.
 */
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/core.h"

#include "platform/core/field_codecs.h"

namespace engine::testing {

// Appends "<label>.<call>" to a shared journal for every engine call it receives.
class Recorder : public Component {
    SANDBOX_COMPONENT(Recorder, Component)

  public:
    // One list for all recorders, so the order of calls across different objects can be checked
    // too. It is made on first use.
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> journal;
        return journal;
    }
    // Makes the two operations reachable by name, which messages, scheduled calls and event
    // bindings depend on.
    static void Describe(TypeBuilder<Recorder>& type) {
        type.Field("label", &Recorder::label)
            .Operation("Ping", &Recorder::Ping)
            .Operation("Say", &Recorder::Say);
    }

    std::string label = "r";

    void Ping() { Note("Ping"); }
    void Say(std::string words) { Note("Say(" + words + ")"); }

    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnFixedUpdate() override { Note("fixed"); }
    void OnDestroy() override { Note("destroy"); }

    // Reads the label at the moment of the call, so renaming a recorder leaves earlier entries as
    // they were.
    void Note(const std::string& call) { Journal().push_back(label + "." + call); }
};

// Resets the clock and the journal; gives each test a fresh scene.
class SceneTest : public ::testing::Test {
  protected:
    // GoogleTest constructs the fixture anew for each test, so nothing left in the clock or
    // journal by one test reaches the next.
    SceneTest() {
        TimeState::Get().Reset();
        Recorder::Journal().clear();
        Log::SetStderrEnabled(false);
    }
    ~SceneTest() override { Log::SetStderrEnabled(true); }

    std::vector<std::string> TakeJournal() {
        // Copied before clearing, since Journal() returns a reference to the shared list.
        std::vector<std::string> taken = Recorder::Journal();
        Recorder::Journal().clear();
        return taken;
    }
    Recorder& AddRecorder(GameObject& object, std::string label) {
        // On an active object this already logs "r.create" and "r.enable", before the label is
        // set.
        Recorder& recorder = object.AddComponent<Recorder>();
        recorder.label = std::move(label);
        return recorder;
    }

    Scene scene;
};

}  // namespace engine::testing
