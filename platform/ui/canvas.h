#pragma once
#include "platform/core/component.h"
#include "platform/math/math.h"

namespace engine {

// The root of a widget tree. Its rectangle is the whole screen; widgets under it are laid
// out in canvas units that scale with the screen so the layout fits any aspect ratio: the
// scale blends (in log space) between width / reference width and height / reference height
// by matchWidthOrHeight (0 width, 1 height). Canvases with a higher sortOrder draw on top and
// are hit first. Disabling the component hides its widgets and stops their events.
class Canvas : public Component {
    SANDBOX_COMPONENT(Canvas, Component)

  public:
    static void Describe(TypeBuilder<Canvas>& t);

    Vector2 referenceResolution{1920.0f, 1080.0f};  // canvas units, each > 0
    float matchWidthOrHeight = 0.5f;                // 0..1
    int sortOrder = 0;

    // Pixels per canvas unit for a screen of this size (> 0).
    float ScaleFactor(int screenWidth, int screenHeight) const;
};

}  // namespace engine
