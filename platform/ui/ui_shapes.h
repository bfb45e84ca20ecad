#pragma once
#include <memory>

#include "platform/render/texture.h"

namespace engine {

// Anti-aliased shapes painted in order into a texture that starts clear, each in its ink
// (white by default) laid over what is there, for round controls tinted by a widget's colour.
// Coordinates are fractions of the texture, y up, so (0.5, 0.5) is the centre.
class ShapeCanvas {
  public:
    explicit ShapeCanvas(int size);  // pixels a side, 8..512

    void Circle(float cx, float cy, float radius, const Color& ink = Color::white());
    void Ring(float cx, float cy, float radius, float width, const Color& ink = Color::white());
    void Box(float x0, float y0, float x1, float y1, const Color& ink = Color::white());
    // A stroke of the given width with round ends.
    void Segment(float ax, float ay, float bx, float by, float width,
                 const Color& ink = Color::white());
    void Triangle(float ax, float ay, float bx, float by, float cx, float cy,
                  const Color& ink = Color::white());

    std::shared_ptr<Texture> Finish() const;

  private:
    // Lays `ink` over each pixel by the share of its samples inside the shape.
    template <class Inside>
    void Cover(Inside inside, const Color& ink);

    int size_;
    std::shared_ptr<Texture> texture_;
};

// Registers the shapes of round controls as texture assets: "UI/Disc" (a filled disc with a
// brighter rim), "UI/Ring" (the rim alone), "UI/Crosshair" (a ring with four ticks and a
// centre dot) and "UI/Dot" (a plain filled disc).
void RegisterUiShapes();

}  // namespace engine
