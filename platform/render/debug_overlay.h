#pragma once
#include <memory>

#include "platform/render/overlay.h"

namespace engine {

class Scene;

// The Dear ImGui debug overlay of the game window: frame time, the object tree and an
// inspector of every component's serialised fields (edited live through WriteField). Hidden
// until toggled (F1 in the window). Needs the window's GL context current.
class DebugOverlay : public OverlayProvider {
  public:
    // `sdlWindow` and `glContext` are the window's SDL_Window* and SDL_GLContext.
    DebugOverlay(void* sdlWindow, void* glContext);
    ~DebugOverlay() override;
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    void SetScene(Scene* scene) { scene_ = scene; }
    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // Feeds an SDL_Event; true when the overlay used it (the game should then ignore it).
    bool ProcessEvent(const void* sdlEvent);
    // The object whose components the inspector shows (nullptr for none).
    void Select(const void* object) { selected_ = object; }
    // Seconds the last frame took in real time, shown in the overlay.
    void SetFrameSeconds(float seconds) { frameSeconds_ = seconds; }

    void DrawOverlay(Painter2D& painter, int screenWidth, int screenHeight) override;
    // Deletes ImGui's GL objects before the context goes; the next frame builds them again.
    void ReleaseGpuObjects();

  private:
    void DrawWindows();
    Scene* scene_ = nullptr;
    bool visible_ = false;
    float frameSeconds_ = 0.0f;
    const void* selected_ = nullptr;
};

}  // namespace engine
