#pragma once
#include <memory>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/widget.h"

namespace engine {

// Horizontal placement of a label's line in its rectangle; it is always centred vertically.
enum class TextAlignment { Left, Center, Right };

template <>
struct EnumNames<TextAlignment> {
    static constexpr std::array<std::string_view, 3> names{"left", "center", "right"};
};

// One line of text drawn in its rectangle with the label's colour. fontSize is the pixel
// height in canvas units (> 0). The font defaults to DejaVu Sans; text is UTF-8. Labels do not take
// pointer events unless raycastTarget is set.
class TextLabel : public Widget {
    SANDBOX_COMPONENT(TextLabel, Widget)

  public:
    static void Describe(TypeBuilder<TextLabel>& t);
    TextLabel() { raycastTarget = false; }

    std::string text;
    float fontSize = 32.0f;
    TextAlignment alignment = TextAlignment::Center;
    std::shared_ptr<Font> font;

    void OnCreate() override;
    void Draw(Painter2D& painter, const Rect& pixels, float scale) override;
};

}  // namespace engine
