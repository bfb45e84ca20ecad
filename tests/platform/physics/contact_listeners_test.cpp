#include "physics_fixture.h"
#include "platform/physics/physics_internal.h"

namespace engine::testing {
namespace {

// Takes part in the frame but not in contacts.
class Busy : public Component {
    SANDBOX_COMPONENT(Busy, Component)

  public:
    int updates = 0;
    void OnFixedUpdate() override { ++updates; }
};

class TriggerEnterOnly : public Component {
    SANDBOX_COMPONENT(TriggerEnterOnly, Component)

  public:
    void OnTriggerBegin(Collider&) override {}
};

// Overrides out of reach of the engine's test; it still counts as listening.
class PrivateStay : public Component {
    SANDBOX_COMPONENT(PrivateStay, Component)
    void OnCollisionStay(const Collision&) override {}
};

// Declares no type of its own: the one it reports is Busy's, which hears nothing.
class UndeclaredListener : public Busy {
  public:
    void OnCollisionEnd(const Collision&) override {}
};

class LoggedStay : public ContactLog {
    SANDBOX_COMPONENT(LoggedStay, ContactLog)
};

TEST(ContactCallsTest, EachTypeListensToTheCallsItOverrides) {
    struct Case {
        const char* type;
        uint8_t calls;
        uint8_t expected;
    };
    const Case cases[] = {
        {"Component", detail::ContactCallsOf<Component>(), 0},
        {"Transform", detail::ContactCallsOf<Transform>(), 0},
        {"Busy", detail::ContactCallsOf<Busy>(), 0},
        {"Rigidbody", detail::ContactCallsOf<Rigidbody>(), 0},
        {"TriggerEnterOnly", detail::ContactCallsOf<TriggerEnterOnly>(), kTriggerBeginCall},
        {"PrivateStay", detail::ContactCallsOf<PrivateStay>(), kCollisionStayCall},
        {"UndeclaredListener", detail::ContactCallsOf<UndeclaredListener>(), kCollisionEndCall},
        {"LoggedStay (inherits)", detail::ContactCallsOf<LoggedStay>(), kEveryContactCall},
        {"Busy's type info", Busy::StaticType().contactCalls, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.calls, c.expected) << c.type;
    }
}

TEST_F(PhysicsTest, ComponentsAddedByTypeInfoOrPointerKeepTheirCalls) {
    GameObject& object = scene.CreateObject("object");
    object.AddComponent<Busy>();
    EXPECT_EQ(object.contactCalls(), 0);
    // Through its type info (as scene files do): the type's own calls.
    object.AddComponent(TriggerEnterOnly::StaticType().create());
    EXPECT_EQ(object.contactCalls(), kTriggerBeginCall);
    // An instance whose type info belongs to a base may override anything: every call.
    Component& undeclared = object.AddComponent(std::make_unique<UndeclaredListener>());
    EXPECT_EQ(undeclared.contactCalls(), kEveryContactCall);
    scene.DestroyImmediate(undeclared);
    EXPECT_EQ(object.contactCalls(), kTriggerBeginCall);
}

// Adds a log to the other object the moment the two touch.
class Recruiter : public Component {
    SANDBOX_COMPONENT(Recruiter, Component)

  public:
    void OnCollisionBegin(const Collision& c) override {
        if (!c.gameObject->GetComponent<ContactLog>()) {
            c.gameObject->AddComponent<ContactLog>().label = "recruited";
        }
    }
};

// Contacts between objects with no listener make no call; a listener added at run time,
// even by another listener in the middle of a step's calls, hears what it would have heard.
TEST_F(PhysicsTest, ContactsReachOnlyListenersAndListenersAddedAtRunTime) {
    Ground().gameObject().AddComponent<Busy>();
    std::vector<Rigidbody*> boxes;
    for (int i = 0; i < 8; ++i) {
        boxes.push_back(&DynamicBox("box", {static_cast<float>(i) * 2.0f, 0.5f, 0}));
        boxes.back()->gameObject().AddComponent<Busy>();
    }
    detail::WorldState& state = world.state();
    Steps(10);
    EXPECT_EQ(state.contactCallsMade, 0u) << "eight boxes rest on the ground unheard";

    ContactLog& late = boxes[3]->gameObject().AddComponent<ContactLog>();
    Steps(5);
    EXPECT_EQ(late.Count("stay"), 5);
    EXPECT_EQ(state.contactCallsMade, 5u);

    // The ground was created first, so it hears the new box's begin before the box does.
    scene.Find("ground")->AddComponent<Recruiter>();
    Rigidbody& newcomer = DynamicBox("newcomer", {20, 0.5f, 0});
    Steps(3);
    const ContactLog* recruited = newcomer.gameObject().GetComponent<ContactLog>();
    ASSERT_NE(recruited, nullptr);
    EXPECT_EQ(recruited->Count("begin"), 1) << "heard in the step it was added";
    EXPECT_EQ(recruited->calls.front(), "begin:ground");
}

}  // namespace
}  // namespace engine::testing
