#pragma once
#include "platform/core/component.h"
#include "platform/math/math.h"
#include "platform/render/rect.h"

namespace engine {

// The root of a widget tree. Its rectangle is the screen less the display's safe-area insets
// (DisplayMetrics; the whole screen when respectSafeArea is off); widgets under it are laid
// out in canvas units that scale with that rectangle so the layout fits any aspect ratio: the
// scale blends (in log space) between width / reference width and height / reference height
// by matchWidthOrHeight (0 width, 1 height). On a display of known density a canvas unit never
// spans less than minUnitMillimetres, so controls keep a finger's size on small dense screens.
// Canvases with a higher sortOrder draw on top and are hit first. Disabling the component
// hides its widgets and stops their events.
class Canvas : public Component {
    SANDBOX_COMPONENT(Canvas, Component)

  public:
    static void Describe(TypeBuilder<Canvas>& t);

    Vector2 referenceResolution{1920.0f, 1080.0f};  // canvas units, each > 0
    float matchWidthOrHeight = 0.5f;                // 0..1
    int sortOrder = 0;
    bool respectSafeArea = true;
    float minUnitMillimetres = 0.06f;  // >= 0; 0 for no physical minimum

    // Pixels per canvas unit for a screen of this size (> 0).
    float ScaleFactor(int screenWidth, int screenHeight) const;
    // The rectangle widgets are laid out in, in screen pixels.
    Rect LayoutRect(int screenWidth, int screenHeight) const;
};

}  // namespace engine
