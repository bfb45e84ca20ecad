#pragma once
#include <memory>
#include <string>

namespace engine {

// Which API an off-screen context speaks: desktop OpenGL 3.3 core, or OpenGL ES 3.0 as on
// phones.
enum class GraphicsApi { OpenGL33, OpenGLES30 };

// A GL context with no window (EGL, Mesa's surfaceless platform), for tests, benchmarks and
// headless screenshots. Software rendering (llvmpipe) is asked for so that pictures are the
// same on every machine. Current on the creating thread.
class OffscreenContext {
  public:
    // nullptr with `error` saying why when no context can be made.
    static std::unique_ptr<OffscreenContext> Create(std::string& error,
                                                    GraphicsApi api = GraphicsApi::OpenGL33);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    void MakeCurrent();
    // The GL_RENDERER text, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string renderer() const;
    // The GL_VERSION text, e.g. "OpenGL ES 3.2 Mesa 22.3.6".
    std::string version() const;

  private:
    OffscreenContext() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
