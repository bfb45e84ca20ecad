#pragma once
// Private to the render module: the pictures the pipeline draws into.
#include "platform/render/gl_internal.h"

namespace engine::gl {

// A colour picture with an optional depth buffer, multisampled or not.
struct RenderTarget {
    GLuint framebuffer = 0;
    GLuint colorTexture = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    int width = 0, height = 0, samples = 0;

    void Create(int w, int h, int sampleCount, bool depth);
    void Release();
};

}  // namespace engine::gl
