/*
 * Builds and frees an off-screen framebuffer whose colour goes into a texture that shaders can
 * sample when samples is 0, or into a multisampled renderbuffer otherwise. Create calls Release
 * first, so one object can be rebuilt at another size, and Release puts the fields back to their
 * defaults, so a zero name means nothing is held. Create leaves the new framebuffer bound.
 */
#include "platform/render/render_target.h"

namespace engine::gl {

void RenderTarget::Create(int w, int h, int sampleCount, bool depth) {
    Release();
    width = w;
    height = h;
    samples = sampleCount;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (samples > 0) {
        glGenRenderbuffers(1, &colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  colorBuffer);
    } else {
        glGenTextures(1, &colorTexture);
        glBindTexture(GL_TEXTURE_2D, colorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture,
                               0);
    }
    if (depth) {
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        // With samples at 0 this allocates ordinary single-sampled storage, so depth matches the
        // colour attachment in both cases; unequal sample counts would make the framebuffer
        // incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  depthBuffer);
    }
}

void RenderTarget::Release() {
    if (framebuffer) {
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (colorTexture) {
        glDeleteTextures(1, &colorTexture);
    }
    if (colorBuffer) {
        glDeleteRenderbuffers(1, &colorBuffer);
    }
    if (depthBuffer) {
        glDeleteRenderbuffers(1, &depthBuffer);
    }
    *this = RenderTarget();
}

}  // namespace engine::gl
