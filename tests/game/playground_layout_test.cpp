/*
 * Measures where the playground's controls fall on several screen sizes, without drawing them.
 * Each test puts a screen's density and notch in force, loads the scene, steps one frame and asks
 * the widgets for their rectangles in pixels. One test gathers the controls by mode from named
 * roots of the scene tree and checks them pair by pair; the other checks the key labels against
 * the buttons that hold them. The modes are never entered: the test picks the roots and leaves out
 * what a mode does not show.
 */
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/display_metrics.h"
#include "platform/ui/dial.h"
#include "platform/ui/minimap.h"
#include "platform/ui/virtual_joystick.h"
#include "tests/game/playground_fixture.h"

namespace player_test {
namespace {

struct Screen {
    int width, height;
    const char* shape;
    float dotsPerInch = 0.0f;  // 0: unknown, sized by the screen alone
    float notch = 0.0f;        // pixels of safe-area inset on the left
};

// Puts the screen's density and notch in force for one test.
class DisplayOf {
  public:
    // The metrics are global, and fields not set here keep their defaults.
    explicit DisplayOf(const Screen& screen) {
        engine::DisplayMetrics metrics;
        metrics.dotsPerInch = screen.dotsPerInch;
        metrics.safeArea.left = screen.notch;
        engine::DisplayMetrics::Set(metrics);
    }
    // Goes back to the defaults rather than to the metrics in force before, so two of these must
    // not be nested.
    ~DisplayOf() { engine::DisplayMetrics::Reset(); }
    DisplayOf(const DisplayOf&) = delete;
    DisplayOf& operator=(const DisplayOf&) = delete;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter of a failed case, so
// it must stay in the namespace of Screen.
void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.width << "x" << screen.height << " (" << screen.shape << ")";
}

// The playground's controls laid out on screens of three shapes, and on a small dense phone
// where controls keep their physical size: in each mode, the controls shown together all
// lie on the screen and none covers another.
class PlaygroundLayoutTest : public PlaygroundScene, public ::testing::WithParamInterface<Screen> {
  protected:
    struct Placed {
        std::string name;
        Rect rect;
    };
    // The buttons, joysticks and the speedometer under `root`, less those named in `skip`.
    std::vector<Placed> Controls(const std::string& root, const std::vector<std::string>& skip) {
        std::vector<Placed> placed;
        Collect(Named(root).transform(), skip, placed);
        return placed;
    }
    // Walks the tree depth first. A skipped name cuts off its whole subtree, and activity is not
    // looked at, so panels hidden at the moment are measured too.
    void Collect(const Transform& at, const std::vector<std::string>& skip,
                 std::vector<Placed>& placed) {
        const GameObject& object = at.gameObject();
        if (std::find(skip.begin(), skip.end(), object.name()) != skip.end()) {
            return;
        }
        // The first kind found wins, so an object gives one rectangle at most even if it carries
        // two of these components.
        const Widget* widget = object.GetComponent<Button>();
        widget = widget ? widget : object.GetComponent<VirtualJoystick>();
        widget = widget ? widget : object.GetComponent<Dial>();
        widget = widget ? widget : object.GetComponent<Minimap>();
        if (widget) {
            placed.push_back(
                {object.name(), widget->ScreenRect(GetParam().width, GetParam().height)});
        }
        for (int i = 0; i < at.childCount(); ++i) {
            Collect(*at.GetChild(i), skip, placed);
        }
    }
    void ExpectOnScreenApart(const std::vector<Placed>& placed) {
        const float width = static_cast<float>(GetParam().width);
        const float height = static_cast<float>(GetParam().height);
        for (size_t i = 0; i < placed.size(); ++i) {
            const Rect& a = placed[i].rect;
            // The notch narrows the screen on the left alone: with an inset of 110 a control at x
            // = 100 fails, though it is on the screen.
            EXPECT_TRUE(a.x >= GetParam().notch && a.y >= 0 && a.x + a.width <= width &&
                        a.y + a.height <= height)
                << placed[i].name << " leaves the screen or lies under the notch";
            // Starting at i + 1 tests each pair once and no control against itself; 14 controls
            // make 91 pairs.
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const Rect& b = placed[j].rect;
                // Rectangles that share an edge count as apart: one from x = 10 to 30 and one
                // starting at x = 30 pass.
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                                   a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << placed[i].name << " overlaps " << placed[j].name;
            }
        }
    }
};

TEST_P(PlaygroundLayoutTest, ControlsShownTogetherStayOnScreenAndApart) {
    // Stands before Load so that loading and the first frame already run under these metrics. It
    // needs a name, as a temporary would reset them at the end of the statement.
    const DisplayOf display(GetParam());
    ASSERT_TRUE(Load());
    Seconds(kFrame);
    SCOPED_TRACE(GetParam().shape);
    // The phone's button, the pause button and the minimap show in every mode.
    std::vector<Placed> phone = Controls("PhoneButton", {});
    for (const char* always : {"PauseButton", "Minimap"}) {
        const std::vector<Placed> more = Controls(always, {});
        phone.insert(phone.end(), more.begin(), more.end());
    }
    // One control from each of the three roots. The counts here and below guard the overlap check,
    // which would pass unnoticed on a control that was no longer found.
    EXPECT_EQ(phone.size(), 3u);
    // Takes the list by value, so adding the shared controls leaves the caller's list and the
    // phone list as they were.
    auto with = [&phone](std::vector<Placed> placed) {
        placed.insert(placed.end(), phone.begin(), phone.end());
        return placed;
    };
    std::vector<Placed> onFoot = Controls("PlayerUI", {});
    for (const char* extra : {"DoorButton", "BikeDoorButton", "WeaponWheel"}) {
        const std::vector<Placed> more = Controls(extra, {});
        onFoot.insert(onFoot.end(), more.begin(), more.end());
    }
    EXPECT_EQ(onFoot.size(), 11u);
    {
        SCOPED_TRACE("on foot");
        ExpectOnScreenApart(with(onFoot));
    }
    {
        SCOPED_TRACE("driving");
        // Both leave buttons sit under CarUI but belong to different modes, so each mode's check
        // skips the other's button.
        ExpectOnScreenApart(with(Controls("CarUI", {"LeaveBikeButton"})));
    }
    {
        SCOPED_TRACE("riding");
        ExpectOnScreenApart(with(Controls("CarUI", {"LeaveCarButton"})));
    }
}

// Each button with a key names its keys in a strip along its top edge.
TEST_P(PlaygroundLayoutTest, KeyLabelsSitInsideTheirButtons) {
    const DisplayOf display(GetParam());
    ASSERT_TRUE(Load());
    Seconds(kFrame);
    int labels = 0;
    for (const auto& object : scene.objects()) {
        if (object->name() != "KeyHint") {
            continue;
        }
        ++labels;
        const Transform* button = object->transform().parent();
        ASSERT_NE(button, nullptr);
        const Rect outer =
            button->GetComponent<Button>()->ScreenRect(GetParam().width, GetParam().height);
        const Rect inner =
            object->GetComponent<TextLabel>()->ScreenRect(GetParam().width, GetParam().height);
        // With upright rectangles, two opposite corners inside mean the whole label is inside.
        EXPECT_TRUE(outer.Contains(inner.min()) && outer.Contains(inner.max()))
            << button->gameObject().name();
        // The y axis points up, so the label's lower edge must lie above the button's middle.
        EXPECT_GT(inner.y, outer.center().y) << button->gameObject().name();
    }
    // Without this count the loop would also pass on a scene with no labels at all.
    EXPECT_EQ(labels, 18);
    auto hintOf = [this](const char* button) {
        return Named(button).transform().Find("KeyHint")->GetComponent<TextLabel>()->text;
    };
    EXPECT_EQ(hintOf("JumpButton"), "Space | A");
    EXPECT_EQ(hintOf("GasButton"), "W | RT");
    EXPECT_EQ(hintOf("PistolEntry"), "1 | D-Left");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlaygroundLayoutTest,
    ::testing::Values(Screen{1280, 720, "16:9"}, Screen{1170, 540, "19.5:9"},
                      Screen{1024, 768, "4:3"}, Screen{1280, 720, "16:9 at 320 dpi", 320.0f},
                      Screen{2340, 1080, "19.5:9 at 400 dpi, notch", 400.0f, 110.0f}),
    [](const ::testing::TestParamInfo<Screen>& info) {
        // The index keeps the names unique, as 1280x720 is listed twice and becomes 0_1280x720 and
        // 3_1280x720. The shape text is left out because test names may not hold colons or spaces.
        return std::to_string(info.index) + "_" + std::to_string(info.param.width) + "x" +
               std::to_string(info.param.height);
    });

}  // namespace
}  // namespace player_test
