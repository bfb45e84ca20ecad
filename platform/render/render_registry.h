#pragma once
// Private to the render module: the live render components of a scene.
#include <vector>

namespace engine {

class Camera;
class ColorGrading;
class Component;
class DynamicRenderer;
class Light;
class MeshRenderer;
class Scene;
class SkinnedMeshRenderer;

// The live (enabled, on an active object) render components of one scene, each kind in
// creation order, the order a scene search gives. Components add and remove themselves from
// their enable and disable calls; those already live when the render system arrives are taken
// from the scene once, before its first frame is drawn.
class RenderRegistry {
  public:
    void Add(Component& component);
    void Remove(Component& component);
    void Adopt(Scene& scene);

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshRenderers_; }
    const std::vector<DynamicRenderer*>& dynamicRenderers() const { return dynamicRenderers_; }
    const std::vector<SkinnedMeshRenderer*>& skinnedRenderers() const { return skinnedRenderers_; }
    const std::vector<ColorGrading*>& gradings() const { return gradings_; }

  private:
    Scene* adopted_ = nullptr;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<DynamicRenderer*> dynamicRenderers_;
    std::vector<SkinnedMeshRenderer*> skinnedRenderers_;
    std::vector<ColorGrading*> gradings_;
};

}  // namespace engine
