/*
 * Draws the widget as a single quad, reading uvRect's z and w as the width and height of the
 * texture part.
 */
#include "platform/ui/image.h"

#include "platform/core/field_codecs.h"

namespace engine {

void Image::Describe(TypeBuilder<Image>& t) {
    t.Field("texture", &Image::texture).Field("uvRect", &Image::uvRect);
}

void Image::Draw(Painter2D& painter, const Rect& pixels, float) {
    painter.DrawQuad(pixels, color, texture.get(), Rect(uvRect.x, uvRect.y, uvRect.z, uvRect.w));
}

}  // namespace engine
