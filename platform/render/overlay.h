#pragma once
#include "platform/math/math.h"
#include "platform/render/rect.h"
#include "platform/render/texture.h"

namespace engine {

// Draws flat 2D quads over the finished 3D picture, in screen pixels from the bottom-left
// corner, in call order (later quads on top). A null texture draws the plain colour; the
// colour multiplies the texture otherwise. `uv` picks the part of the texture to show.
class Painter2D {
  public:
    virtual ~Painter2D() = default;
    virtual void DrawQuad(const Rect& pixels, const Color& color, const Texture* texture,
                          const Rect& uv) = 0;
    void DrawQuad(const Rect& pixels, const Color& color) {
        DrawQuad(pixels, color, nullptr, Rect(0, 0, 1, 1));
    }
};

// Something drawn over the 3D picture each rendered frame (widgets, debug tools). Providers
// are drawn in the order they were added to the renderer.
class OverlayProvider {
  public:
    virtual ~OverlayProvider() = default;
    virtual void DrawOverlay(Painter2D& painter, int screenWidth, int screenHeight) = 0;
};

}  // namespace engine
