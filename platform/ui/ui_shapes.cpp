/*
 * Rasterises simple shapes into a square texture by testing sample points and blending the ink by
 * coverage. The shape methods differ in the inside test they hand to Cover, which does the
 * sampling and blending. Calls build on the pixels left by earlier ones, so their order decides
 * what lies on top. RegisterUiShapes builds its textures this way and adds them to the asset
 * library under fixed names.
 */
#include "platform/ui/ui_shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/core/assets.h"

namespace engine {
namespace {

// Samples per pixel along each axis.
constexpr int kSamples = 4;

// Projects the point onto the segment and clamps t to 0..1, so points past an end measure to that
// end, which gives strokes their round caps. A zero-length segment keeps t at 0 and measures to a.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float lengthSquared = dx * dx + dy * dy;
    const float t = lengthSquared > 0.0f
                        ? std::clamp(((px - ax) * dx + (py - ay) * dy) / lengthSquared, 0.0f, 1.0f)
                        : 0.0f;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The sign tells which side of the line from a to b the point is on, and 0 means on it: a (0, 0),
// b (1, 0) and p (0, 1) give 1.
float Cross(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

// texture_ is built from the clamped size_, so size_ must stay declared before it.
ShapeCanvas::ShapeCanvas(int size)
    : size_(std::clamp(size, 8, 512)),
      texture_(std::make_shared<Texture>(size_, size_, Color(1, 1, 1, 0))) {
    texture_->wrap = TextureWrap::Clamp;
}

template <class Inside>
void ShapeCanvas::Cover(Inside inside, const Color& ink) {
    const float step = 1.0f / (static_cast<float>(size_) * kSamples);
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float u = (static_cast<float>(x * kSamples + sx) + 0.5f) * step;
                    const float v = (static_cast<float>(y * kSamples + sy) + 0.5f) * step;
                    hits += inside(u, v) ? 1 : 0;
                }
            }
            if (hits == 0) {
                continue;
            }
            const float cover = ink.a * static_cast<float>(hits) / (kSamples * kSamples);
            const Color below = texture_->GetPixel(x, y);
            // Source-over blending with straight alpha: cover 0.5 over alpha 0.5 gives 0.75, and
            // dividing the mixed colour by that keeps soft edges from darkening.
            const float alpha = cover + below.a * (1.0f - cover);
            const auto mix = [&](float top, float under) {
                return alpha > 0.0f ? (top * cover + under * below.a * (1.0f - cover)) / alpha
                                    : 0.0f;
            };
            texture_->SetPixel(
                x, y, Color(mix(ink.r, below.r), mix(ink.g, below.g), mix(ink.b, below.b), alpha));
        }
    }
}

void ShapeCanvas::Circle(float cx, float cy, float radius, const Color& ink) {
    Cover([=](float u, float v) { return std::hypot(u - cx, v - cy) <= radius; }, ink);
}

void ShapeCanvas::Ring(float cx, float cy, float radius, float width, const Color& ink) {
    Cover(
        [=](float u, float v) {
            // The width grows inward from the radius: 0.49 and 0.03 fill distances from 0.46 to
            // 0.49.
            const float distance = std::hypot(u - cx, v - cy);
            return distance <= radius && distance >= radius - width;
        },
        ink);
}

void ShapeCanvas::Box(float x0, float y0, float x1, float y1, const Color& ink) {
    Cover([=](float u, float v) { return u >= x0 && u <= x1 && v >= y0 && v <= y1; }, ink);
}

void ShapeCanvas::Segment(float ax, float ay, float bx, float by, float width, const Color& ink) {
    Cover([=](float u, float v) { return SegmentDistance(u, v, ax, ay, bx, by) <= width * 0.5f; },
          ink);
}

void ShapeCanvas::Triangle(float ax, float ay, float bx, float by, float cx, float cy,
                           const Color& ink) {
    Cover(
        [=](float u, float v) {
            const float d1 = Cross(ax, ay, bx, by, u, v);
            const float d2 = Cross(bx, by, cx, cy, u, v);
            const float d3 = Cross(cx, cy, ax, ay, u, v);
            const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
            const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
            // Mixed signs mean outside. Accepting either uniform sign lets the corners come in
            // clockwise or anticlockwise order, and zeros keep the edges inside.
            return !(negative && positive);
        },
        ink);
}

std::shared_ptr<Texture> ShapeCanvas::Finish() const {
    return texture_;
}

void RegisterUiShapes() {
    ShapeCanvas disc(128);
    disc.Circle(0.5f, 0.5f, 0.49f, Color(0.06f, 0.07f, 0.1f, 0.5f));
    disc.Ring(0.5f, 0.5f, 0.49f, 0.03f, Color(1, 1, 1, 0.85f));
    AssetLibrary<Texture>::Add("UI/Disc", disc.Finish());

    ShapeCanvas ring(128);
    ring.Ring(0.5f, 0.5f, 0.49f, 0.03f);
    AssetLibrary<Texture>::Add("UI/Ring", ring.Finish());

    ShapeCanvas dot(64);
    dot.Circle(0.5f, 0.5f, 0.48f);
    AssetLibrary<Texture>::Add("UI/Dot", dot.Finish());

    ShapeCanvas crosshair(64);
    crosshair.Ring(0.5f, 0.5f, 0.3f, 0.06f);
    // The ticks stop at 0.18, just short of the ring's outer edge at 0.5 - 0.3 = 0.2.
    crosshair.Box(0.47f, 0.0f, 0.53f, 0.18f);
    crosshair.Box(0.47f, 0.82f, 0.53f, 1.0f);
    crosshair.Box(0.0f, 0.47f, 0.18f, 0.53f);
    crosshair.Box(0.82f, 0.47f, 1.0f, 0.53f);
    crosshair.Circle(0.5f, 0.5f, 0.05f);
    AssetLibrary<Texture>::Add("UI/Crosshair", crosshair.Finish());
}

}  // namespace engine
