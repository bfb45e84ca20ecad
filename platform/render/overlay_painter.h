#pragma once
// Private to the render module: the 2D painter the overlays draw with.
#include <cstddef>
#include <vector>

#include "platform/render/gl_internal.h"
#include "platform/render/overlay.h"

namespace engine::gl {

// The 2D quads of the overlays, batched by texture in call order.
class OverlayPainter : public Painter2D {
  public:
    struct OverlayVertex {
        float pixel[2];
        float uv[2];
        float color[4];
    };
    using Painter2D::DrawQuad;

    void DrawQuad(const Rect& pixels, const Color& color, const Texture* texture,
                  const Rect& uv) override;

    // Draws what was painted and empties the painter; returns the draw calls made.
    int Flush(gl::TextureCache& textures, GLuint program, GLint textureUniform);

    void Release();

  private:
    struct Batch {
        const Texture* texture;
        size_t first;
        GLsizei count;
    };
    std::vector<OverlayVertex> vertices_;
    std::vector<Batch> batches_;
    GLuint vertexArray_ = 0, buffer_ = 0;
};

}  // namespace engine::gl
