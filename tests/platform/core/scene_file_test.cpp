/*
 * Checks that JSON text turns into live scene objects and back: loading scene files, stamping out
 * templates, saving, refusing bad input, switching scenes by build index and editing single fields
 * by name. Almost all of it passes through one component whose Describe function ties JSON keys to
 * members, so one load can exercise many field kinds. The JSON names component types by string, so
 * the fixture registers that component and Recorder before a test body runs. Tests also share the
 * journal that Recorder writes to, which is why it is emptied right before a step whose entries
 * are compared.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_file.h"
#include "recorder.h"

namespace engine::testing {
namespace {

enum class Mode { Calm, Angry };

// A plain struct with its own Describe, so a component can hold it as a nested JSON object. Errors
// inside it are reported with the whole path, such as "Holder.sight.tags[0]".
struct Sight {
    float range = 10.0f;
    std::vector<std::string> tags;
    static void Describe(TypeBuilder<Sight>& type) {
        type.Field("range", &Sight::range).Field("tags", &Sight::tags);
    }
};

}  // namespace
}  // namespace engine::testing

// A specialization must be declared in a namespace that encloses the primary template, so the test
// namespaces are closed here and reopened below. It also has to come before the code that
// describes a Mode field.
template <>
struct engine::EnumNames<engine::testing::Mode> {
    // Names pair with enumerators by position: "calm" is Mode::Calm at 0 and "angry" is
    // Mode::Angry at 1. A new enumerator needs its name at the same index and a larger array size.
    static constexpr std::array<std::string_view, 2> names{"calm", "angry"};
};

namespace engine::testing {
namespace {

// A component with one field of every kind a scene file can hold.
class Holder : public Component {
    SANDBOX_COMPONENT(Holder, Component)

  public:
    // The strings are the JSON keys, and they also appear in error text as "Holder.count". A key
    // that is not in this list is refused as an unknown field. createdWithTarget is left out, so a
    // file cannot set it.
    static void Describe(TypeBuilder<Holder>& type) {
        type.Field("count", &Holder::count)
            .Field("speed", &Holder::speed)
            .Field("on", &Holder::on)
            .Field("label", &Holder::label)
            .Field("offset", &Holder::offset)
            .Field("turn", &Holder::turn)
            .Field("tint", &Holder::tint)
            .Field("mask", &Holder::mask)
            .Field("mode", &Holder::mode)
            .Field("sight", &Holder::sight)
            .Field("points", &Holder::points)
            .Field("target", &Holder::target)
            .Field("pivot", &Holder::pivot)
            .Field("partner", &Holder::partner)
            .Field("onPress", &Holder::onPress);
    }

    int count = 0;
    float speed = 0.0f;
    bool on = false;
    std::string label;
    Vector3 offset;
    Quaternion turn;
    Color tint;
    LayerMask mask;
    Mode mode = Mode::Calm;
    Sight sight;
    std::vector<Vector3> points;
    Handle<GameObject> target;
    Handle<Transform> pivot;
    Handle<Recorder> partner;
    Event onPress;
    // Tells three states apart: -1 while OnCreate has not run, 0 if it ran with an empty target, 1
    // if the target was already resolved by then.
    int createdWithTarget = -1;

    void OnCreate() override { createdWithTarget = target ? 1 : 0; }
};

class SceneFileTest : public SceneTest {
  protected:
    // The test framework builds a new fixture for each test, so both registrations are repeated
    // within one run and RegisterComponent has to accept a type it has seen before.
    SceneFileTest() {
        RegisterComponent<Holder>();
        RegisterComponent<Recorder>();
    }
};

// Shows three ways to write a reference: by path from the root ("/Car/Door"), by id ("#seat"), and
// by path plus component type ("/Car/Door:Recorder"). They name children that are listed further
// down, so they can be resolved only once the whole tree has been read.
const char* kCarTemplate = R"({
  "name": "Car", "tag": "Car", "layer": 3,
  "components": [{"type": "Holder", "target": "/Car/Door", "pivot": "#seat",
                  "partner": "/Car/Door:Recorder",
                  "onPress": [{"target": "/Car/Door", "operation": "Say", "argument": "open"}]}],
  "children": [
    {"name": "Seat", "id": "seat", "position": [0, 0.5, 0]},
    {"name": "Door", "components": [{"type": "Recorder", "label": "door"}]}
  ]
})";

TEST_F(SceneFileTest, EveryFieldKindLoads) {
    // The layer name has to exist before the load, because the file refers to it by name both in
    // "layer" and in "mask". An unknown name makes the whole load fail.
    Layers::SetName(9, "Hostile");
    const Json file = Json::parse(R"({
      "objects": [{
        "name": "A", "id": "a", "tag": "Enemy", "layer": "Hostile", "position": [1, 2, 3],
        "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "components": [{"type": "Holder", "count": 7, "speed": 2.5, "on": true, "label": "x",
          "offset": [0, 1.2, 0], "turn": [0, 0, 0, 1], "tint": [1, 0, 0], "mask": ["Hostile", 0],
          "mode": "angry", "sight": {"range": 30, "tags": ["Player"]},
          "points": [[1, 0, 0], [2, 0, 0]], "target": "#b", "pivot": "/A/Child",
          "enabled": false}],
        "children": [{"name": "Child"}]
      }, {"name": "B", "id": "b", "active": false}]
    })");
    // The load has to succeed before anything is looked up, hence ASSERT and not EXPECT; the same
    // goes for the null check on the object below.
    ASSERT_TRUE(SceneFile::Load(scene, file, "test.json"));
    GameObject* a = scene.Find("A");
    ASSERT_NE(a, nullptr);
    const Holder& holder = *a->GetComponent<Holder>();
    EXPECT_EQ(a->tag(), "Enemy");
    EXPECT_EQ(a->layer(), 9);
    EXPECT_EQ(a->transform().position(), Vector3(1, 2, 3));
    // A turn of 90 degrees about y takes the resting forward direction (0, 0, 1) to (1, 0, 0),
    // which shows that the three rotation numbers are angles in degrees.
    EXPECT_EQ(a->transform().forward(), Vector3(1, 0, 0));
    EXPECT_EQ(holder.count, 7);
    EXPECT_FLOAT_EQ(holder.speed, 2.5f);
    EXPECT_TRUE(holder.on);
    EXPECT_EQ(holder.offset, Vector3(0, 1.2f, 0));
    // A mask is a list of layers given by name or number, one bit each: "Hostile" is layer 9 and
    // gives 512, the number 0 gives 1, so the value is 513.
    EXPECT_EQ(holder.mask.value, (1u << 9) | 1u);
    EXPECT_EQ(holder.mode, Mode::Angry);
    EXPECT_FLOAT_EQ(holder.sight.range, 30.0f);
    EXPECT_EQ(holder.sight.tags, std::vector<std::string>{"Player"});
    EXPECT_EQ(holder.points.size(), 2u);
    EXPECT_FALSE(holder.enabled());
    // The target "#b" stands later in the file than the reference and is inactive, so neither
    // order nor active state may stop it from being resolved.
    ASSERT_TRUE(holder.target);
    EXPECT_EQ(holder.target->name(), "B");
    EXPECT_FALSE(holder.target->activeSelf());
    // The field is a Handle<Transform>, so the path "/A/Child" without a component suffix yields
    // that object's transform. The type of the handle decides what a path means.
    EXPECT_EQ(holder.pivot.get(), a->transform().Find("Child"));
    // Creation calls run after references are resolved.
    EXPECT_EQ(holder.createdWithTarget, 1);
}

TEST_F(SceneFileTest, TemplateCopiesReferToTheirOwnObjects) {
    auto car = Template::FromJson(Json::parse(kCarTemplate), "car.json");
    ASSERT_TRUE(car);
    // Both copies come from one template and have the same root name, so looking up "/Car/Door" by
    // name in the scene could not tell their doors apart.
    GameObject* first = car->Instantiate(scene, {10, 0, 0}, Quaternion::identity());
    GameObject* second = car->Instantiate(scene, {-10, 0, 0}, Quaternion::Euler(0, 180, 0));
    ASSERT_TRUE(first && second);
    for (GameObject* copy : {first, second}) {
        const Holder& holder = *copy->GetComponent<Holder>();
        // Each handle is compared with the child of the same copy. If references were resolved
        // once for the template and then shared, at least one of the two copies would fail here.
        EXPECT_EQ(holder.target.get(), &copy->transform().Find("Door")->gameObject());
        EXPECT_EQ(holder.pivot.get(), copy->transform().Find("Seat"));
        EXPECT_EQ(holder.partner.get(),
                  copy->transform().Find("Door")->gameObject().GetComponent<Recorder>());
        // The count is asserted first because the next line indexes the bindings without a bounds
        // check.
        ASSERT_EQ(holder.onPress.bindings().size(), 1u);
        EXPECT_EQ(holder.onPress.bindings()[0].target.get(), holder.partner.get());
    }
    // The seat sits at (0, 0.5, 0) in the car, on the axis of the 180 degree turn, so the turn
    // does not shift it and the result is (-10, 0, 0) plus (0, 0.5, 0).
    EXPECT_EQ(second->transform().Find("Seat")->position(), Vector3(-10, 0.5f, 0));
    // Drops whatever creating the copies wrote to the journal, so that the comparison below sees
    // only what Invoke causes.
    TakeJournal();
    first->GetComponent<Holder>()->onPress.Invoke();
    // The binding calls the operation "Say" with "open" on the Recorder labelled "door". Exactly
    // one entry also shows that only one of the two copies reacted.
    EXPECT_EQ(TakeJournal(), std::vector<std::string>{"door.Say(open)"});
}

TEST_F(SceneFileTest, SaveAndLoadRoundTrip) {
    auto car = Template::FromJson(Json::parse(kCarTemplate), "car.json");
    GameObject* original = car->Instantiate(scene, {1, 2, 3}, Quaternion::Euler(0, 45, 0));
    // Changed after instantiation, so the 4 found later can come only from the live component and
    // not from the template text.
    original->GetComponent<Holder>()->speed = 4.0f;
    const Json saved = SceneFile::Save({original});

    // A second scene keeps the lookups apart: Find("Car") cannot return the original by mistake.
    Scene other;
    ASSERT_TRUE(SceneFile::Load(other, saved, "saved"));
    GameObject* copy = other.Find("Car");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));
    // Compared as an angle with a small tolerance, since a quaternion and its negative describe
    // the same rotation and numbers may drift slightly on the way through the file.
    EXPECT_LT(Quaternion::Angle(copy->transform().rotation(), Quaternion::Euler(0, 45, 0)), 0.01f);
    const Holder& holder = *copy->GetComponent<Holder>();
    EXPECT_FLOAT_EQ(holder.speed, 4.0f);
    EXPECT_EQ(holder.target.get(), &copy->transform().Find("Door")->gameObject());
    // Saving the loaded copy must give the same JSON again. This covers whatever Save writes,
    // including fields that have no check of their own above.
    EXPECT_EQ(SceneFile::Save({copy}), saved);
}

TEST_F(SceneFileTest, CopyOfALiveObjectKeepsOutsideReferences) {
    GameObject& outside = scene.CreateObject("Outside");
    auto car = Template::FromJson(Json::parse(kCarTemplate), "car.json");
    GameObject* original = car->Instantiate(scene);
    // The target now points out of the car's hierarchy while the pivot still points inside it.
    // Copying has to treat the two differently: the outside reference stays as it is, the inside
    // one moves to the copy's own seat.
    original->GetComponent<Holder>()->target = outside;
    GameObject* copy = Template::FromObject(*original)->Instantiate(scene);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Holder>()->target.get(), &outside);
    EXPECT_EQ(copy->GetComponent<Holder>()->pivot.get(), copy->transform().Find("Seat"));
}

// One refused input. The expected text needs to be only a part of the logged line, so a case can
// pin down just the piece that matters to it.
struct BadFile {
    const char* description;
    const char* json;
    const char* expected;
};

TEST_F(SceneFileTest, BadFilesAreRefusedWithOneClearLine) {
    // The messages locate a fault by object path and field path. For the wrong type case, object
    // "B" under "A" is reported as "A/B" and the field as "Holder.count"; array elements count
    // from zero, as in "components[0]".
    const BadFile cases[] = {
        {"not an object", R"([1, 2])", "bad.json: (top level): expected an object"},
        {"unknown top key", R"({"objects": [], "extra": 1})", "field \"extra\": unknown key"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
         "object \"A\", field \"colour\": unknown key"},
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "object \"A\", field \"components[0]\": unknown component type \"Nope\""},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "sped": 1}]}]})",
         "object \"A\", field \"Holder.sped\": unknown field"},
        {"wrong type",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Holder", "count": "seven"}]}]}]})",
         "object \"A/B\", field \"Holder.count\": expected a whole number, got a string"},
        {"nested field",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "sight": {"tags": [1]}}]}]})",
         "field \"Holder.sight.tags[0]\": expected a string, got a number"},
        {"short vector",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "offset": [1, 2]}]}]})",
         "expected an array of 3 numbers, got an array of 2"},
        {"dangling reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "/A/Nope"}]}]})",
         "field \"Holder.target\": dangling reference \"/A/Nope\""},
        {"wrong component reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "partner": "/A"}]}]})",
         "\"/A\" has no component of the expected type"},
        {"unknown enum value",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "mode": "sleepy"}]}]})",
         "unknown value \"sleepy\""},
        {"duplicate id", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         "the id \"x\" is used twice"},
        {"unknown layer", R"({"objects": [{"name": "A", "layer": "Nowhere"}]})", "unknown layer"},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.description);
        // A fresh capture for each case, so the demand for exactly one line below is not disturbed
        // by lines from earlier cases.
        LogCapture log;
        GameObject& survivor = scene.CreateObject("Survivor");
        // Counted after the survivor was created, so an unchanged count means that the load
        // neither left new objects behind nor removed the existing one.
        const size_t before = scene.objects().size();
        TakeJournal();
        EXPECT_FALSE(SceneFile::Load(scene, Json::parse(bad.json), "bad.json"));
        // Asserted because the lines below index the first entry. It also means that a failure
        // must not be reported a second time by an outer level.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find(bad.expected), std::string::npos) << log.lines()[0].text;
        EXPECT_EQ(scene.objects().size(), before);
        EXPECT_TRUE(TakeJournal().empty());  // nothing half-built ever got a call
        // Removed at once and not at the end of a frame, since no frame is stepped here and the
        // next case creates another object of the same name.
        scene.DestroyImmediate(survivor);
    }
}

TEST_F(SceneFileTest, FilesOutsideTheDataFolderAreRefused) {
    LogCapture log;
    // The first two paths are turned down for their form, one for climbing out of the folder and
    // one for being absolute. The third has an acceptable form and fails only when the file is
    // opened, so three different messages are expected.
    EXPECT_FALSE(SceneFile::LoadFile(scene, "../secret.json"));
    EXPECT_FALSE(SceneFile::LoadFile(scene, "/etc/passwd"));
    EXPECT_FALSE(SceneFile::LoadFile(scene, "missing.json"));
    EXPECT_TRUE(log.Contains("may not leave the data folder"));
    EXPECT_TRUE(log.Contains("only paths relative to the data folder"));
    EXPECT_TRUE(log.Contains("missing.json: cannot open the file"));
}

TEST_F(SceneFileTest, SceneLoadByBuildIndexReplacesObjectsAtTheEndOfTheFrame) {
    // A registered builder fills the scene it is given and returns whether that worked. Passing on
    // the result of Load is what lets the scene refuse the switch.
    SceneList::Register(7, [](Scene& target) {
        return SceneFile::Load(target, Json::parse(R"({"objects": [{"name": "New"}]})"), "seven");
    });
    // The name is a number where text is expected, so this builder returns false.
    SceneList::Register(8, [](Scene& target) {
        return SceneFile::Load(target, Json::parse(R"({"objects": [{"name": 5}]})"), "eight");
    });
    GameObject& old = scene.CreateObject("Old");
    GameObject& kept = scene.CreateObject("Kept");
    kept.DontDestroyOnLoad();
    // The reference to the old object becomes invalid once the object is destroyed. The handle can
    // still be asked and turns false instead.
    Handle<GameObject> oldHandle = old;

    scene.LoadScene(7);
    // LoadScene only records the request. The old object lives on until Step reaches the end of
    // the frame, so code running in that frame can still use it.
    EXPECT_TRUE(oldHandle);
    scene.Step(0.02f);
    EXPECT_FALSE(oldHandle);
    EXPECT_NE(scene.Find("New"), nullptr);
    EXPECT_NE(scene.Find("Kept"), nullptr);
    EXPECT_EQ(scene.buildIndex(), 7);
    // The switch comes after the frame's 0.02 seconds were counted, so the time since the level
    // load is exactly zero and not 0.02.
    EXPECT_FLOAT_EQ(Time::timeSinceLevelLoad(), 0.0f);

    LogCapture log;
    scene.LoadScene(8);  // a bad scene is refused and the current one keeps running
    scene.Step(0.02f);
    EXPECT_NE(scene.Find("New"), nullptr);
    EXPECT_EQ(scene.buildIndex(), 7);
    EXPECT_TRUE(log.Contains("scene 8 was refused"));
}

// Both scenes have a "Canvas" with a "Hud" tag: the builder finds its own, by name, by path
// and by tag, while the scene it replaces still exists; the kept object stays findable.
TEST_F(SceneFileTest, ABuilderFindsItsOwnObjectsNotThoseOfTheSceneItReplaces) {
    GameObject* foundByName = nullptr;
    GameObject* foundByPath = nullptr;
    GameObject* foundByTag = nullptr;
    size_t taggedCount = 0;
    bool keptFound = false;
    // The builder holds these locals by reference, so index 9 may be loaded only while this test
    // is running.
    SceneList::Register(9, [&](Scene& target) {
        const bool loaded =
            SceneFile::Load(target, Json::parse(R"({"objects": [{"name": "Canvas", "tag": "Hud",
                                         "children": [{"name": "Button"}]}]})"),
                            "nine");
        // The lookups are made inside the builder, because this is the moment when objects of the
        // old and the new scene exist side by side and share names and tags.
        foundByName = target.Find("Canvas");
        foundByPath = target.Find("Canvas/Button");
        foundByTag = target.FindWithTag("Hud");
        taggedCount = target.FindObjectsWithTag("Hud").size();
        keptFound = target.Find("Kept") != nullptr;
        return loaded;
    });
    GameObject& old = scene.CreateObject("Canvas");
    old.SetTag("Hud");
    scene.CreateObject("Button", &old.transform());
    scene.CreateObject("Kept").DontDestroyOnLoad();
    // Unlike LoadScene, this runs the builder and completes the switch before it returns, so the
    // captured results can be checked straight away without a Step.
    ASSERT_TRUE(scene.LoadSceneNow(9));
    ASSERT_NE(foundByName, nullptr);
    // Only the new "Canvas" is left now, so equal pointers show that the builder had found the new
    // one and not the one about to go.
    EXPECT_EQ(foundByName, scene.Find("Canvas"));
    EXPECT_EQ(foundByPath, scene.Find("Canvas/Button"));
    EXPECT_EQ(foundByTag, foundByName);
    // Two objects carried the tag when the builder asked, one old and one new. A count of 2 would
    // mean that the old scene leaked into the result.
    EXPECT_EQ(taggedCount, 1u);
    EXPECT_TRUE(keptFound);
    EXPECT_EQ(scene.Find("Canvas")->transform().childCount(), 1);
}

TEST_F(SceneFileTest, InspectorReadsAndWritesFields) {
    GameObject& object = scene.CreateObject("A");
    Holder& holder = object.AddComponent<Holder>();
    holder.speed = 3.0f;
    const Json fields = ReadFields(holder);
    EXPECT_EQ(fields["speed"], 3.0f);
    std::string error;
    EXPECT_TRUE(WriteField(holder, "speed", 9.0f, error));
    EXPECT_FLOAT_EQ(holder.speed, 9.0f);
    // A reference is written as text, just as in a file, and is resolved in the scene that holds
    // the component; "/A" is the component's own object.
    EXPECT_TRUE(WriteField(holder, "target", "/A", error));
    EXPECT_EQ(holder.target.get(), &object);
    // Text in a number field is refused: the call returns false and puts the reason into error, so
    // callers must check the result before relying on the new value.
    EXPECT_FALSE(WriteField(holder, "speed", "fast", error));
    EXPECT_NE(error.find("expected a number"), std::string::npos);
    EXPECT_FALSE(WriteField(holder, "nothing", 1, error));
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(SceneFileTest, InstantiatingALiveObjectCopiesItsFieldsAndChildren) {
    auto car = Template::FromJson(Json::parse(kCarTemplate), "car.json");
    GameObject* original = car->Instantiate(scene);
    // Differs from the template's value, so the copy must have been taken from the live object.
    original->GetComponent<Holder>()->speed = 12.0f;
    GameObject* copy = Instantiate(*original, {0, 0, 5}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_FLOAT_EQ(copy->GetComponent<Holder>()->speed, 12.0f);
    // The seat's offset (0, 0.5, 0) lies on the axis of the turn, so the 90 degrees do not move it
    // and only the new position (0, 0, 5) is added.
    EXPECT_EQ(copy->transform().Find("Seat")->position(), Vector3(0, 0.5f, 5));
    EXPECT_EQ(copy->GetComponent<Holder>()->target.get(),
              &copy->transform().Find("Door")->gameObject());
}

}  // namespace
}  // namespace engine::testing
