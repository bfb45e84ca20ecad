#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/system.h"
#include "platform/math/math.h"
#include "platform/render/overlay.h"
#include "platform/render/texture.h"

namespace engine {

class Component;

// Figures of the last rendered frame. The frame's wall time runs from the start of Render
// to its last GL call (without waiting for the GPU). The part spent inside the calls that
// hand work to the GPU (draws, clears, the multisample resolve) is where a driver does its
// own work (a software one shades vertices there and may wait for its rasteriser), so the
// difference is the renderer's own CPU, with the driver's state and upload calls.
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int cameras = 0;
    double frameMilliseconds = 0.0;   // >= 0
    double submitMilliseconds = 0.0;  // >= 0, <= frameMilliseconds
};

// Draws the scene in step 7 of the frame with the OpenGL context current on this thread
// (a window's or an OffscreenContext): every live camera by depth, mesh renderers and skinned
// renderers (instanced where they share a mesh and material, skinned on the GPU), dynamic
// renderers, then colour grading and the
// overlays. The 3D picture is drawn at the quality level's resolution scale and
// anti-aliasing. Without a usable context it logs one error and draws nothing.
class RenderSystem : public System {
  public:
    // `toWindow`: draw the final picture into the context's default framebuffer (a window);
    // otherwise into an off-screen picture of the given size (tests, screenshots). Sizes in
    // pixels, clamped to 1..8192.
    RenderSystem(int width, int height, bool toWindow = false);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    bool usable() const;
    // Deletes every GL object the renderer made (programs, buffers, targets, the GPU copies
    // of meshes and textures) while its context is still current, before the platform takes
    // the context away; nothing is drawn until RestoreGpuObjects. CPU-side state stays.
    void ReleaseGpuObjects();
    // Builds the GL objects again in the context now current; meshes and textures upload
    // again as they are next drawn. False (logged) when the context is not usable.
    bool RestoreGpuObjects();
    void Resize(int width, int height);
    int width() const;
    int height() const;

    // Light every lit surface gets regardless of lights.
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};

    // Overlays are drawn by ascending order, then in the order added (later on top); the
    // caller keeps them alive while added. Widgets use order 0, the debug overlay 100.
    void AddOverlay(OverlayProvider* overlay, int order = 0);
    void RemoveOverlay(OverlayProvider* overlay);

    void Render(Scene& scene) override;
    // Draws `screen` alone over a clear `background`, without any scene: a loading screen
    // while a scene is being built. It lands where a frame does (the window, or the picture
    // ReadPixels reads), and stats() counts its draws.
    void RenderScreen(OverlayProvider& screen, const Color& background);
    const RenderStats& stats() const;
    // Blocks until the GPU has finished the frame (for timing).
    void WaitForGpu() const;

    // The final picture of the last frame (row 0 at the bottom).
    std::shared_ptr<Texture> ReadPixels() const;
    // Writes the last frame as a PNG; false (logged) when it cannot be written.
    bool SaveScreenshot(const std::string& path) const;

    // Cameras, lights, renderers and colour gradings call these from their enable and disable
    // calls, so a frame walks only what it draws instead of searching the scene. Without a
    // render system in the component's scene they do nothing.
    static void Register(Component& component);
    static void Unregister(Component& component);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Registers the rendering component types for scene files, and the built-in meshes as mesh
// assets "Cube", "Sphere", "Capsule", "Plane" (10 x 10 m) and "Cylinder" unless those names
// are taken.
void RegisterRenderComponents();

}  // namespace engine
