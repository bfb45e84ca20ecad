#pragma once
#include <memory>
#include <string>

namespace engine {

// An OpenGL 3.3 core context with no window (EGL, Mesa's surfaceless platform), for tests,
// benchmarks and headless screenshots. Software rendering (llvmpipe) is asked for so that
// pictures are the same on every machine. Current on the creating thread.
class OffscreenContext {
  public:
    // nullptr with `error` saying why when no context can be made.
    static std::unique_ptr<OffscreenContext> Create(std::string& error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    void MakeCurrent();
    // The GL_RENDERER text, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string renderer() const;

  private:
    OffscreenContext() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
