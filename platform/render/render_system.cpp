/*
 * Forwards the public renderer calls to Impl, which holds the state, and lets drawing through only
 * while its usable flag is set. Sizes are clamped on entry and overlays are kept sorted by draw
 * order. Components reach the registry through the render system of their own scene, so enabling
 * one touches no other scene's lists.
 */
#include "platform/render/render_system.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/render_pipeline.h"

namespace engine {
namespace {

// A size of 0 or -5 becomes 1, so width and height stay positive.
int ClampSize(int size) {
    return std::clamp(size, 1, Texture::kMaxSize);
}

}  // namespace

RenderSystem::RenderSystem(int width, int height, bool toWindow) : impl_(std::make_unique<Impl>()) {
    impl_->width = ClampSize(width);
    impl_->height = ClampSize(height);
    impl_->toWindow = toWindow;
    impl_->Init();
    if (!impl_->usable) {
        Log::Error("render: no usable OpenGL context; nothing will be drawn");
        impl_->reportedUnusable = true;
    }
}

RenderSystem::~RenderSystem() {
    impl_->Release();
}

bool RenderSystem::usable() const {
    return impl_->usable;
}

void RenderSystem::Resize(int width, int height) {
    impl_->width = ClampSize(width);
    impl_->height = ClampSize(height);
}

void RenderSystem::ReleaseGpuObjects() {
    impl_->Release();
}

bool RenderSystem::RestoreGpuObjects() {
    // After a successful restore, a second call returns here without running Init again.
    if (impl_->usable) {
        return true;
    }
    impl_->Init();
    if (!impl_->usable) {
        Log::Error("render: the OpenGL context came back unusable; nothing will be drawn");
    }
    return impl_->usable;
}

int RenderSystem::width() const {
    return impl_->width;
}

int RenderSystem::height() const {
    return impl_->height;
}

void RenderSystem::AddOverlay(OverlayProvider* overlay, int order) {
    auto& list = impl_->overlays;
    // Adding a listed overlay again changes nothing, not even its order; remove it first to move
    // it.
    if (!overlay || std::any_of(list.begin(), list.end(),
                                [overlay](const auto& entry) { return entry.second == overlay; })) {
        return;
    }
    // Lands after equal orders: with 0, 0, 100 listed, a new 0 goes to index 2, above the earlier
    // zeros and below 100.
    auto at = std::upper_bound(list.begin(), list.end(), order,
                               [](int value, const auto& entry) { return value < entry.first; });
    list.insert(at, {order, overlay});
}

void RenderSystem::RemoveOverlay(OverlayProvider* overlay) {
    auto& list = impl_->overlays;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [overlay](const auto& entry) { return entry.second == overlay; }),
               list.end());
}

void RenderSystem::Render(Scene& scene) {
    if (!impl_->usable) {
        return;
    }
    // Copied on each call, so a change to ambientLight takes effect at the next Render.
    impl_->ambient = ambientLight;
    impl_->Frame(scene);
}

void RenderSystem::RenderScreen(OverlayProvider& screen, const Color& background) {
    if (!impl_->usable) {
        return;
    }
    impl_->Screen(screen, background);
}

const RenderStats& RenderSystem::stats() const {
    return impl_->stats;
}

void RenderSystem::WaitForGpu() const {
    if (impl_->usable) {
        glFinish();
    }
}

void RenderSystem::Register(Component& component) {
    // A component enabled before its scene has a render system is skipped here; the registry's
    // Adopt collects it from the scene later.
    if (RenderSystem* system = component.scene().GetSystem<RenderSystem>()) {
        system->impl_->registry.Add(component);
    }
}

void RenderSystem::Unregister(Component& component) {
    if (RenderSystem* system = component.scene().GetSystem<RenderSystem>()) {
        system->impl_->registry.Remove(component);
    }
}

}  // namespace engine
