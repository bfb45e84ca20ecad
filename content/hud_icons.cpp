/*
 * Draws the HUD's icons from simple shapes and adds each to the texture library under "Icon/" and
 * its name. A static table pairs names with drawing functions, and registration walks it, handing
 * each function a new canvas and storing the finished texture. Coordinates are fractions of the
 * canvas with y pointing up, so the shapes don't depend on the pixel size. Registration has to
 * come before an icon is looked up.
 */
#include "content/hud_icons.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/assets.h"
#include "platform/ui/ui_shapes.h"

namespace content {
namespace {

using engine::ShapeCanvas;

constexpr int kIconSize = 96;
constexpr float kStroke = 0.09f;

// The direction must have length 1, since it scales the arrow's size. For "Jump", tip (0.5, 0.9)
// and direction (0, 1) put the head's back corners at (0.28, 0.6) and (0.72, 0.6), and the shaft
// runs from y = 0.65 down to 0.2.
void Arrow(ShapeCanvas& c, float tipX, float tipY, float dirX, float dirY) {
    // A head and a shaft, pointing along (dirX, dirY).
    const float sideX = -dirY, sideY = dirX;
    c.Triangle(tipX, tipY, tipX - dirX * 0.3f + sideX * 0.22f, tipY - dirY * 0.3f + sideY * 0.22f,
               tipX - dirX * 0.3f - sideX * 0.22f, tipY - dirY * 0.3f - sideY * 0.22f);
    // Starting 0.25 behind the tip, inside the 0.3 deep head, leaves no gap between the two.
    c.Segment(tipX - dirX * 0.25f, tipY - dirY * 0.25f, tipX - dirX * 0.7f, tipY - dirY * 0.7f,
              kStroke * 1.4f);
}

void Pistol(ShapeCanvas& c) {
    c.Box(0.15f, 0.55f, 0.85f, 0.7f);            // slide
    c.Box(0.2f, 0.2f, 0.42f, 0.58f);             // grip
    c.Segment(0.45f, 0.5f, 0.52f, 0.4f, 0.05f);  // trigger
}

void Rifle(ShapeCanvas& c) {
    c.Box(0.05f, 0.52f, 0.95f, 0.62f);  // barrel and body
    c.Box(0.05f, 0.42f, 0.28f, 0.62f);  // stock
    c.Box(0.45f, 0.28f, 0.55f, 0.52f);  // magazine
    c.Box(0.62f, 0.36f, 0.7f, 0.52f);   // grip
}

const std::vector<std::pair<const char*, std::function<void(ShapeCanvas&)>>>& Drawings() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::pair<const char*, std::function<void(ShapeCanvas&)>>> drawings = {
        {"Jump",
         [](ShapeCanvas& c) {
             Arrow(c, 0.5f, 0.9f, 0, 1);
             c.Box(0.2f, 0.1f, 0.8f, 0.18f);
         }},
        {"Punch",
         [](ShapeCanvas& c) {
             c.Circle(0.42f, 0.5f, 0.26f);  // the fist
             c.Box(0.42f, 0.3f, 0.85f, 0.7f);
             c.Segment(0.1f, 0.75f, 0.2f, 0.85f, 0.06f);  // impact lines
             c.Segment(0.05f, 0.5f, 0.15f, 0.5f, 0.06f);
             c.Segment(0.1f, 0.25f, 0.2f, 0.15f, 0.06f);
         }},
        {"Fire",
         [](ShapeCanvas& c) {
             c.Ring(0.5f, 0.5f, 0.4f, kStroke);
             c.Circle(0.5f, 0.5f, 0.16f);
         }},
        {"Aim",
         [](ShapeCanvas& c) {
             c.Ring(0.5f, 0.5f, 0.32f, 0.07f);
             // The four bars cross the ring and stop 0.2 short of the centre, which stays open.
             c.Box(0.46f, 0.02f, 0.54f, 0.3f);
             c.Box(0.46f, 0.7f, 0.54f, 0.98f);
             c.Box(0.02f, 0.46f, 0.3f, 0.54f);
             c.Box(0.7f, 0.46f, 0.98f, 0.54f);
         }},
        {"Guns",
         [](ShapeCanvas& c) {
             c.Ring(0.5f, 0.5f, 0.42f, kStroke);
             for (int i = 0; i < 3; ++i) {
                 // Starts a quarter turn up and steps by a third of a turn, in radians: the dots
                 // land near (0.5, 0.7), (0.33, 0.4) and (0.67, 0.4).
                 const float angle = 1.5708f + static_cast<float>(i) * 2.0944f;
                 c.Circle(0.5f + 0.2f * std::cos(angle), 0.5f + 0.2f * std::sin(angle), 0.08f);
             }
         }},
        {"Left", [](ShapeCanvas& c) { Arrow(c, 0.1f, 0.5f, -1, 0); }},
        {"Right", [](ShapeCanvas& c) { Arrow(c, 0.9f, 0.5f, 1, 0); }},
        {"Gas", [](ShapeCanvas& c) { Arrow(c, 0.5f, 0.92f, 0, 1); }},
        {"Reverse", [](ShapeCanvas& c) { Arrow(c, 0.5f, 0.08f, 0, -1); }},
        {"Brake",
         [](ShapeCanvas& c) {
             c.Ring(0.5f, 0.5f, 0.42f, kStroke);
             c.Box(0.3f, 0.3f, 0.7f, 0.7f);
         }},
        {"View",
         [](ShapeCanvas& c) {
             c.Box(0.1f, 0.3f, 0.68f, 0.72f);  // a camera body
             c.Triangle(0.68f, 0.5f, 0.92f, 0.72f, 0.92f, 0.28f);
         }},
        {"Enter",
         [](ShapeCanvas& c) {
             c.Box(0.55f, 0.1f, 0.62f, 0.9f);  // the door frame
             c.Box(0.55f, 0.83f, 0.9f, 0.9f);
             c.Box(0.83f, 0.1f, 0.9f, 0.9f);
             // The tail begins at x = 0.05, outside the frame, and the tip ends within it.
             Arrow(c, 0.75f, 0.5f, 1, 0);
         }},
        {"Leave",
         [](ShapeCanvas& c) {
             c.Box(0.1f, 0.1f, 0.17f, 0.9f);
             c.Box(0.1f, 0.83f, 0.45f, 0.9f);
             c.Box(0.38f, 0.1f, 0.45f, 0.9f);
             // Here the tail begins at x = 0.25, within the frame, and the tip ends outside.
             Arrow(c, 0.95f, 0.5f, 1, 0);
         }},
        {"Phone",
         [](ShapeCanvas& c) {
             c.Box(0.28f, 0.08f, 0.36f, 0.92f);  // the case's outline
             c.Box(0.64f, 0.08f, 0.72f, 0.92f);
             c.Box(0.28f, 0.08f, 0.72f, 0.2f);
             c.Box(0.28f, 0.84f, 0.72f, 0.92f);
             for (int row = 0; row < 3; ++row) {  // keys
                 for (int column = 0; column < 3; ++column) {
                     // Columns at 0.42, 0.5 and 0.58 keep the keys between the case's sides, whose
                     // inner edges are at 0.36 and 0.64.
                     c.Circle(0.42f + 0.08f * column, 0.34f + 0.14f * row, 0.03f);
                 }
             }
         }},
        {"Pistol", Pistol},
        {"Rifle", Rifle},
        {"NoGun",
         [](ShapeCanvas& c) {
             Pistol(c);
             c.Segment(0.1f, 0.1f, 0.9f, 0.9f, kStroke);
         }},
        {"Pause",
         [](ShapeCanvas& c) {
             c.Box(0.25f, 0.15f, 0.42f, 0.85f);
             c.Box(0.58f, 0.15f, 0.75f, 0.85f);
         }},
    };
    return drawings;
}

}  // namespace

void RegisterHudIcons() {
    for (const auto& [name, draw] : Drawings()) {
        // A canvas per icon keeps one drawing's shapes out of the next.
        ShapeCanvas canvas(kIconSize);
        draw(canvas);
        engine::AssetLibrary<engine::Texture>::Add(std::string("Icon/") + name, canvas.Finish());
    }
}

}  // namespace content
