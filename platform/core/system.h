#pragma once

namespace engine {

class Scene;

// An engine service owned by a scene (physics, animation, rendering, ...). The frame calls
// each hook at its fixed point, systems in the order they were added.
class System {
  public:
    virtual ~System() = default;
    // Step 1: read or inject input.
    virtual void BeginFrame(Scene&) {}
    // Step 2, after the components' fixed-step calls: one fixed step of `seconds`.
    virtual void FixedStep(Scene&, float seconds) {}
    // Step 5: advance animation by `seconds` of game time.
    virtual void Animate(Scene&, float seconds) {}
    // Step 7: draw (not called in headless runs).
    virtual void Render(Scene&) {}
    // Called before objects of a scene load are destroyed and after the new ones exist.
    virtual void SceneUnloading(Scene&) {}
    virtual void SceneLoaded(Scene&) {}
    // The app went to the background (true) or came back (false); no frames run between.
    virtual void AppPaused(Scene&, bool paused) {}
    // The platform is short of memory: free what can be rebuilt on demand.
    virtual void DropCaches(Scene&) {}
};

}  // namespace engine
