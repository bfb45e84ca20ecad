#pragma once
#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/widget.h"

namespace engine {

// A widget showing a texture tinted by its colour (a plain rectangle without a texture).
// uvRect = (x, y, width, height) in texture coordinates picks the part shown.
class Image : public Widget {
    SANDBOX_COMPONENT(Image, Widget)

  public:
    static void Describe(TypeBuilder<Image>& t);

    std::shared_ptr<Texture> texture;
    Vector4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    void Draw(Painter2D& painter, const Rect& pixels, float scale) override;
};

}  // namespace engine
