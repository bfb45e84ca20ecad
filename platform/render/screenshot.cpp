/*
 * Copies the finished picture from the GPU into a Texture and, for a screenshot, writes that copy
 * as a PNG.
 */
#include <stb_image_write.h>

#include "platform/core/log.h"
#include "platform/render/render_pipeline.h"

namespace engine {

std::shared_ptr<Texture> RenderSystem::ReadPixels() const {
    auto picture = std::make_shared<Texture>(impl_->width, impl_->height);
    if (!impl_->usable) {
        // The caller still gets a picture of the right size, filled with the constructor's default
        // white, so the result is never null.
        return picture;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->toWindow ? 0 : impl_->output.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, impl_->width, impl_->height, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->mutableBytes().data());
    return picture;
}

bool RenderSystem::SaveScreenshot(const std::string& path) const {
    const std::shared_ptr<Texture> picture = ReadPixels();
    // PNG rows run top-down, ours bottom-up.
    stbi_flip_vertically_on_write(1);
    const bool written = stbi_write_png(path.c_str(), picture->width(), picture->height(), 4,
                                        picture->bytes().data(), picture->width() * 4) != 0;
    // The flip flag is global to stb_image_write, so leaving it set would turn later writes upside
    // down.
    stbi_flip_vertically_on_write(0);
    if (!written) {
        Log::Error("render: cannot write the screenshot \"" + path + "\"");
        return false;
    }
    return true;
}

}  // namespace engine
