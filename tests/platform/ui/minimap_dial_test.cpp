#include "platform/ui/dial.h"
#include "platform/ui/minimap.h"
#include "tests/platform/ui/ui_fixture.h"

namespace engine::testing {
namespace {

// Keeps every quad drawn, with its texture coordinates.
class QuadRecorder : public Painter2D {
  public:
    struct Quad {
        Rect pixels;
        Color color;
        Rect uv;
    };
    void DrawQuad(const Rect& pixels, const Color& color, const Texture*, const Rect& uv) override {
        quads.push_back({pixels, color, uv});
    }
    std::vector<Quad> quads;
};

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 1e-3f && inner.y >= outer.y - 1e-3f &&
           inner.x + inner.width <= outer.x + outer.width + 1e-3f &&
           inner.y + inner.height <= outer.y + outer.height + 1e-3f;
}

// A 200 x 200 pixel map showing 100 m across, centred on (50, 50) in world x and z.
class MinimapTest : public UiTest {
  protected:
    MinimapTest() {
        map.metresAcross = 100.0f;
        map.SetCentre({50, 50});
    }
    Rect pixels{100, 100, 200, 200};
    Minimap& map = Place<Minimap>("Map", 200, 200, 200, 200);
};

TEST_F(MinimapTest, RoadsAndMarkersAreDrawnAroundTheCentreAndCutAtTheEdge) {
    map.SetRoads({Rect(40, 0, 20, 200)});  // a street along z through the centre, past both ends
    map.SetMarkers({{{50, 50}, Color::red(), 10.0f},       // at the centre
                    {{75, 50}, Color::blue(), 10.0f},      // 25 m east
                    {{99, 50}, Color::green(), 10.0f},     // at the edge: cut in half
                    {{500, 50}, Color::black(), 10.0f}});  // far away: not drawn
    QuadRecorder painter;
    map.Draw(painter, pixels, 1.0f);
    ASSERT_EQ(painter.quads.size(), 2u + 1u + 3u);  // frame, ground, road, three markers
    const Rect road = painter.quads[2].pixels;
    EXPECT_FLOAT_EQ(road.x, 180.0f);  // 40 m is 10 m west of the centre, 2 px a metre
    EXPECT_FLOAT_EQ(road.width, 40.0f);
    EXPECT_FLOAT_EQ(road.y, 100.0f);  // cut to the map
    EXPECT_FLOAT_EQ(road.height, 200.0f);
    EXPECT_EQ(painter.quads[3].pixels.center(), Vector2(200, 200));
    EXPECT_EQ(painter.quads[4].pixels.center(), Vector2(250, 200));
    const QuadRecorder::Quad& edge = painter.quads[5];
    EXPECT_TRUE(Inside(edge.pixels, pixels));
    EXPECT_FLOAT_EQ(edge.pixels.width, 7.0f);  // 293..300 of a dot from 293 to 303
    EXPECT_NEAR(edge.uv.x, 0.0f, 1e-4f);
    EXPECT_NEAR(edge.uv.width, 0.7f, 1e-4f);  // the texture cut alike
}

TEST_F(MinimapTest, MarkersFollowTheCentreAsItMoves) {
    map.SetMarkers({{{60, 50}, Color::red(), 10.0f}});
    QuadRecorder before, after;
    map.Draw(before, pixels, 1.0f);
    map.SetCentre({60, 40});
    map.Draw(after, pixels, 1.0f);
    EXPECT_EQ(before.quads.back().pixels.center(), Vector2(220, 200));
    EXPECT_EQ(after.quads.back().pixels.center(), Vector2(200, 220));
}

TEST_F(UiTest, DialNeedleFollowsItsReadoutAndStopsAtTheEnds) {
    Dial& dial = Place<Dial>("Dial", 300, 300, 200, 200);
    TextLabel& figure = Place<TextLabel>("Figure", 300, 300, 100, 40);
    dial.readout = Handle<TextLabel>(&figure);
    dial.minValue = 0;
    dial.maxValue = 200;
    const struct {
        const char* text;
        float value, angle;
    } cases[] = {{"0", 0, 225},     {"100", 100, 90}, {"200", 200, -45}, {"350", 350, -45},
                 {"-20", -20, 225}, {"", 0, 225},     {"fast", 0, 225}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        figure.text = c.text;
        Frame();
        EXPECT_FLOAT_EQ(dial.value, c.value);
        EXPECT_FLOAT_EQ(dial.NeedleAngle(), c.angle);
    }
    // The needle's far end lies towards its angle: straight up at the middle of the range.
    figure.text = "100";
    Frame();
    QuadRecorder painter;
    const Rect pixels(200, 200, 200, 200);
    dial.Draw(painter, pixels, 1.0f);
    const QuadRecorder::Quad& tip = painter.quads[painter.quads.size() - 2];
    EXPECT_NEAR(tip.pixels.center().x, 300.0f, 1e-3f);
    EXPECT_NEAR(tip.pixels.center().y, 370.0f, 1e-3f);
}

}  // namespace
}  // namespace engine::testing
