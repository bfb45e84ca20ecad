/*
 * Checks widget layout, touch dispatch and bound operations on a small scene. The layout tests ask
 * a widget for its rectangle at given screen sizes and need no frame. The touch tests queue
 * touches, step the scene, then read press counts, slider values or the listener's record, whose
 * order is the order in which the operations ran. Stacked, hidden and disabled widgets show which
 * one a touch reaches, and the last test loads its button from JSON instead of building it in
 * code.
 */
#include <limits>

#include "platform/core/scene_file.h"
#include "ui_fixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A screen size in pixels and the canvas scale expected for it, which is sqrt((width / 1920) *
// (height / 1080)). For 2400 x 1080 that is sqrt(1.25 * 1) = 1.1180.
struct LayoutCase {
    int width, height;
    float scale;
};

TEST_F(UiTest, CornerAnchoredWidgetsStayInTheirCornerOnEveryAspectRatio) {
    GameObject& object = scene.CreateObject("Fire", &canvas.transform());
    Widget& fire = object.AddComponent<Widget>();
    // Anchor and pivot share the lower right corner, so the local position is the gap between the
    // widget's corner and the screen's: 20 units in from the right and 20 up.
    fire.anchorMin = fire.anchorMax = fire.pivot = Vector2(1, 0);
    fire.sizeDelta = Vector2(200, 100);
    object.transform().SetLocalPosition(Vector3(-20, 20, 0));
    const LayoutCase cases[] = {
        {1920, 1080, 1.0f},     // 16:9 reference
        {2400, 1080, 1.1180f},  // 20:9 phone
        {960, 540, 0.5f},
        {1080, 1920, 1.0f},  // portrait: sqrt((1080/1920) * (1920/1080))
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const float scale = fire.ScaleFactor(c.width, c.height);
        EXPECT_NEAR(scale, c.scale, 1e-3f);
        const Rect rect = fire.ScreenRect(c.width, c.height);
        // The margin scales with the canvas. At 2400 x 1080 it is 20 * 1.118 = 22.36 pixels, which
        // puts the right edge at 2377.64.
        EXPECT_NEAR(rect.x + rect.width, c.width - 20 * scale, 1e-2f);
        EXPECT_NEAR(rect.y, 20 * scale, 1e-2f);
        EXPECT_NEAR(rect.width, 200 * scale, 1e-2f);
    }
}

TEST_F(UiTest, StretchedChildFillsItsParentMinusSizeDelta) {
    Widget& bar = Place<Widget>("Bar", 960, 540, 400, 100);
    GameObject& inner = scene.CreateObject("Inner", &bar.transform());
    Widget& fill = inner.AddComponent<Widget>();
    fill.anchorMin = Vector2(0, 0);
    fill.anchorMax = Vector2(1, 1);
    // With anchors spread over the whole parent, sizeDelta is added to the parent's size: 400 - 20
    // = 380 wide and 100 - 20 = 80 high. Centred on (960, 540), the rectangle starts at 960 - 190
    // = 770 and 540 - 40 = 500.
    fill.sizeDelta = Vector2(-20, -20);
    const Rect rect = fill.ScreenRect(1920, 1080);
    EXPECT_FLOAT_EQ(rect.x, 770);
    EXPECT_FLOAT_EQ(rect.y, 500);
    EXPECT_FLOAT_EQ(rect.width, 380);
    EXPECT_FLOAT_EQ(rect.height, 80);
}

TEST_F(UiTest, ButtonPressReleaseAndClickCallNamedOperationsWithArguments) {
    Button& digit = Place<Button>("Seven", 500, 500, 100, 100);
    digit.onPress.AddBinding(&listener, "Pressed");
    digit.onRelease.AddBinding(&listener, "Released");
    digit.onClick.AddBinding(&listener, "AddNumber", std::string("7"));
    input.BeginTouch(1, {510, 490});
    Frame();
    EXPECT_THAT(listener.heard, ElementsAre("Pressed"));
    EXPECT_EQ(digit.pressCount(), 1);
    // Still inside the button, which covers 450 to 550 on both axes, so lifting here counts as a
    // click. The release is reported before the click.
    input.MoveTouch(1, {520, 480});
    Frame();
    input.EndTouch(1);
    Frame();
    EXPECT_THAT(listener.heard, ElementsAre("Pressed", "Released", "AddNumber(7)"));
    EXPECT_EQ(digit.pressCount(), 0);
}

TEST_F(UiTest, LiftingOffTheButtonReleasesWithoutAClick) {
    Button& button = Place<Button>("B", 500, 500, 100, 100);
    button.onRelease.AddBinding(&listener, "Released");
    button.onClick.AddBinding(&listener, "AddNumber", std::string("1"));
    input.BeginTouch(1, {500, 500});
    Frame();
    // The move off the button and the lift arrive in the same frame. The button still gets its
    // release, so a held control cannot stick, but no click follows.
    input.MoveTouch(1, {900, 900});
    input.EndTouch(1);
    Frame();
    EXPECT_THAT(listener.heard, ElementsAre("Released"));
}

TEST_F(UiTest, TapShorterThanAFrameStillPressesAndClicks) {
    Button& button = Place<Button>("B", 500, 500, 100, 100);
    button.onPress.AddBinding(&listener, "Pressed");
    button.onClick.AddBinding(&listener, "AddNumber", std::string("0"));
    input.BeginTouch(1, {500, 500});
    // No frame runs between touch down and touch up, so the UI sees both at once and must still
    // report the press before the click.
    input.EndTouch(1);
    Frame();
    EXPECT_THAT(listener.heard, ElementsAre("Pressed", "AddNumber(0)"));
}

TEST_F(UiTest, TwoFingersHoldTwoButtonsAtOnce) {
    Button& left = Place<Button>("Left", 200, 200, 150, 150);
    Button& gas = Place<Button>("Gas", 1700, 200, 150, 150);
    left.onPress.AddBinding(&listener, "Pressed");
    gas.onPress.AddBinding(&listener, "AddNumber", std::string("gas"));
    gas.onRelease.AddBinding(&listener, "Released");
    input.BeginTouch(10, {200, 200});
    input.BeginTouch(11, {1700, 200});
    Frame();
    EXPECT_EQ(left.pressCount(), 1);
    EXPECT_EQ(gas.pressCount(), 1);
    // Lifting one finger must leave the other button's press count alone.
    input.EndTouch(11);
    Frame();
    EXPECT_EQ(left.pressCount(), 1);
    EXPECT_EQ(gas.pressCount(), 0);
    EXPECT_THAT(listener.heard, ElementsAre("Pressed", "AddNumber(gas)", "Released"));
}

TEST_F(UiTest, EachFingerHitsTheTopmostWidgetUnderIt) {
    Button& below = Place<Button>("Below", 500, 500, 300, 300);
    Button& above = Place<Button>("Above", 500, 500, 100, 100);  // later sibling: on top
    GameObject& overlay = scene.CreateObject("Overlay");
    overlay.AddComponent<Canvas>().sortOrder = -1;  // drawn first, so underneath everything
    Button& underneath = Place<Button>("Underneath", 500, 500, 600, 600, &overlay);
    GameObject& label = scene.CreateObject("Label", &above.transform());
    // The label covers Above completely and is its child, so it would take finger 1 if it could be
    // hit.
    label.AddComponent<TextLabel>().sizeDelta = Vector2(100, 100);  // no raycast target
    // The squares are nested: Above covers 450 to 550, Below 350 to 650 and Underneath 200 to 800.
    // (620, 620) is therefore outside Above but inside Below, and (780, 500) is inside Underneath
    // alone.
    input.BeginTouch(1, {500, 500});
    input.BeginTouch(2, {620, 620});
    input.BeginTouch(3, {780, 500});
    Frame();
    EXPECT_EQ(above.pressCount(), 1);
    EXPECT_EQ(below.pressCount(), 1);
    EXPECT_EQ(underneath.pressCount(), 1);
    // The list runs from bottom to top, so the canvas with the lowest sortOrder supplies its
    // front.
    EXPECT_THAT(ui.WidgetsInOrder(scene).front(), &underneath);
}

TEST_F(UiTest, DeactivatedWidgetIgnoresTouchesAndLetsThemThrough) {
    Button& below = Place<Button>("Below", 500, 500, 300, 300);
    Button& hidden = Place<Button>("Hidden", 500, 500, 100, 100);
    hidden.onPress.AddBinding(&listener, "Pressed");
    hidden.gameObject().SetActive(false);
    Tap(1, {500, 500});
    EXPECT_THAT(listener.heard, IsEmpty());
    EXPECT_FALSE(ui.HitTest(scene, {500, 500}, 1920, 1080) == &hidden);
    // The same point now reaches the larger button behind the inactive one.
    input.BeginTouch(2, {500, 500});
    Frame();
    EXPECT_EQ(below.pressCount(), 1);
    // A disabled component counts as hidden too, and so does everything under a disabled
    // canvas.
    hidden.gameObject().SetActive(true);
    below.SetEnabled(false);
    EXPECT_EQ(ui.HitTest(scene, {500, 500}, 1920, 1080), &hidden);
    // The canvas object stays active here; disabling its Canvas component is enough to take its
    // widgets out of both hit testing and the ordered list.
    canvas.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(ui.HitTest(scene, {500, 500}, 1920, 1080), nullptr);
    EXPECT_TRUE(ui.WidgetsInOrder(scene).empty());
}

TEST_F(UiTest, HidingAPressedButtonDropsItsPress) {
    Button& button = Place<Button>("B", 500, 500, 100, 100);
    button.onRelease.AddBinding(&listener, "Released");
    input.BeginTouch(1, {500, 500});
    Frame();
    // Hidden while the finger is still down: the press count must return to 0 without a release
    // operation, and the later lift must not raise one either.
    button.gameObject().SetActive(false);
    input.EndTouch(1);
    Frame();
    EXPECT_THAT(listener.heard, IsEmpty());
    EXPECT_EQ(button.pressCount(), 0);
}

TEST_F(UiTest, NotInteractableButtonRaisesNothing) {
    Button& button = Place<Button>("B", 500, 500, 100, 100);
    button.interactable = false;
    button.onPress.AddBinding(&listener, "Pressed");
    button.onClick.AddBinding(&listener, "Pressed");
    Tap(1, {500, 500});
    EXPECT_THAT(listener.heard, IsEmpty());
}

TEST_F(UiTest, SliderFollowsTheDragAcrossItsRangeAndClamps) {
    Slider& slider = Place<Slider>("Draw distance", 960, 540, 1000, 40);  // x 460..1460
    slider.minValue = 0;
    slider.maxValue = 2;
    slider.onValueChanged.AddBinding(&listener, "Pressed");
    input.BeginTouch(1, {460, 540});
    Frame();
    EXPECT_FLOAT_EQ(slider.value(), 0);
    // The handle position is (1210 - 460) / 1000 = 0.75 of the track, and 0.75 of the range 0 to 2
    // is 1.5.
    input.MoveTouch(1, {1210, 560});
    Frame();
    EXPECT_FLOAT_EQ(slider.value(), 1.5f);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.75f);
    // This point is also far above the 40-pixel track, but a drag that began on the slider stays
    // with it.
    input.MoveTouch(1, {1900, 900});  // dragging past the end keeps the maximum
    Frame();
    EXPECT_FLOAT_EQ(slider.value(), 2);
    input.EndTouch(1);
    Frame();
    EXPECT_EQ(listener.heard.size(), 2u);  // 0 -> 1.5 -> 2; the first press changed nothing
}

TEST_F(UiTest, SliderValuesAreClampedRoundedAndFinite) {
    Slider& slider = Place<Slider>("S", 960, 540, 1000, 40);
    slider.minValue = 1;
    slider.maxValue = 5;
    slider.SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider.value(), 3.6f);
    // Turning this on changes the value that is read without another SetValue: 3.6 becomes 4.
    slider.wholeNumbers = true;
    EXPECT_FLOAT_EQ(slider.value(), 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Non-finite values are ignored, not clamped. Had infinity been clamped, the slider would read
    // 5 or 1 instead of keeping 4.
    for (float bad : {nan, inf, -inf}) {
        slider.SetValue(bad);
        EXPECT_FLOAT_EQ(slider.value(), 4);
    }
    // A finite value outside the range does clamp, here to the minimum of 1.
    slider.SetValue(-10);
    EXPECT_FLOAT_EQ(slider.value(), 1);
}

// Records pointer events of a look area, as a touch-look component would.
class LookArea : public Component, public PointerHandler {
    SANDBOX_COMPONENT(LookArea, Component)

  public:
    std::vector<std::string> events;
    void OnPointerDown(const PointerEventData& e) override {
        events.push_back("down" + std::to_string(e.pointerId));
    }
    void OnDrag(const PointerEventData& e) override {
        // The horizontal movement is cut to whole pixels so that the expected text is exact, as in
        // "drag1@30".
        events.push_back("drag" + std::to_string(e.pointerId) + "@" +
                         std::to_string(static_cast<int>(e.delta.x)));
    }
    void OnPointerUp(const PointerEventData& e) override {
        events.push_back("up" + std::to_string(e.pointerId));
    }
};

TEST_F(UiTest, PanelPassesPointerEventsWithIdsToHandlersOnItsObject) {
    // Covers x from 900 to 1900 over the full screen height.
    Panel& panel = Place<Panel>("Look", 1400, 540, 1000, 1080);
    panel.onPointerDown.AddBinding(&listener, "Pressed");
    panel.onPointerUp.AddBinding(&listener, "Released");
    LookArea& look = panel.gameObject().AddComponent<LookArea>();
    input.BeginTouch(5, {100, 100});  // off the panel: finger 0 misses
    input.BeginTouch(6, {1400, 500});
    Frame();
    input.MoveTouch(6, {1430, 500});
    Frame();
    input.EndTouch(6);
    Frame();
    // Handlers see the id the input system assigns, not the number given to BeginTouch: finger 5
    // came first and took 0, so finger 6 is 1.
    EXPECT_THAT(look.events, ElementsAre("down1", "drag1@30", "up1"));
    EXPECT_THAT(listener.heard, ElementsAre("Pressed", "Released"));
}

TEST_F(UiTest, SceneFileButtonCallsItsBoundOperationWithTheArgument) {
    // Both registrations come before the load, because the file names its components by type.
    RegisterUiComponents();
    RegisterComponent<Listener>();
    const Json file = Json::parse(R"({"objects": [
        {"name": "Phone", "id": "phone", "components": [{"type": "Listener"}]},
        {"name": "UI", "components": [{"type": "Canvas"}], "children": [
            {"name": "Key9", "position": [300, 300, 0], "components": [{"type": "Button",
                "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [80, 80],
                "onClick": [{"target": "#phone:Listener", "operation": "AddNumber",
                             "argument": "9"}]}]}]}]})");
    // The binding's target joins an object's id and a component type, "#phone:Listener". Loading
    // must succeed before the tap means anything, hence the assert.
    ASSERT_TRUE(SceneFile::Load(scene, file, "dial.json"));
    Tap(1, {300, 300});
    // This is the listener created from the file, not the fixture's own, so its record shows that
    // the target was resolved.
    const Listener* phone = scene.Find("Phone")->GetComponent<Listener>();
    EXPECT_THAT(phone->heard, ElementsAre("AddNumber(9)"));
}

}  // namespace
}  // namespace engine::testing
