/*
 * Keeps one list per kind of render component, sorted by creation, so that a frame need not search
 * the scene. Add and Remove offer a component to every list, and the casts pick the lists it
 * belongs to. Adopt fills the lists from a scene, replacing what they held; Add and Remove then
 * keep them current.
 */
#include "platform/render/render_registry.h"

#include <algorithm>
#include <utility>

#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/color_grading.h"
#include "platform/render/dynamic_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

// Objects and their components get rising ids as they are created, so the pair orders
// components as the scene lists them.
std::pair<uint64_t, uint64_t> CreationKey(const Component* component) {
    return {component->gameObject().instanceId(), component->instanceId()};
}

// The object's id decides first, the component's only within one object: (3, 9) comes before (5,
// 6).
bool CreatedBefore(const Component* a, const Component* b) {
    return CreationKey(a) < CreationKey(b);
}

template <class T>
void Insert(std::vector<T*>& list, Component& component) {
    auto* typed = dynamic_cast<T*>(&component);
    if (!typed) {
        return;
    }
    // The binary search needs the list sorted by CreatedBefore. A component already listed is
    // found at its own place and not inserted twice.
    auto at = std::lower_bound(list.begin(), list.end(), typed, CreatedBefore);
    if (at == list.end() || *at != typed) {
        list.insert(at, typed);
    }
}

template <class T>
void Erase(std::vector<T*>& list, Component& component) {
    // The cast and the key need the whole component and its game object, so removal must come
    // before destruction begins.
    auto* typed = dynamic_cast<T*>(&component);
    if (!typed) {
        return;
    }
    auto at = std::lower_bound(list.begin(), list.end(), typed, CreatedBefore);
    if (at != list.end() && *at == typed) {
        list.erase(at);
    }
}

template <class T>
void Collect(Scene& scene, std::vector<T*>& list) {
    list.clear();
    // Appended without sorting: the search must give creation order, or later binary searches
    // would miss entries.
    for (T* component : scene.FindObjectsOfType<T>()) {
        if (component->isActiveAndEnabled()) {
            list.push_back(component);
        }
    }
}

}  // namespace

void RenderRegistry::Add(Component& component) {
    Insert(cameras_, component);
    Insert(lights_, component);
    Insert(meshRenderers_, component);
    Insert(dynamicRenderers_, component);
    Insert(skinnedRenderers_, component);
    Insert(gradings_, component);
}

void RenderRegistry::Remove(Component& component) {
    Erase(cameras_, component);
    Erase(lights_, component);
    Erase(meshRenderers_, component);
    Erase(dynamicRenderers_, component);
    Erase(skinnedRenderers_, component);
    Erase(gradings_, component);
}

void RenderRegistry::Adopt(Scene& scene) {
    if (adopted_ == &scene) {
        return;
    }
    adopted_ = &scene;
    Collect(scene, cameras_);
    Collect(scene, lights_);
    Collect(scene, meshRenderers_);
    Collect(scene, dynamicRenderers_);
    Collect(scene, skinnedRenderers_);
    Collect(scene, gradings_);
}

}  // namespace engine
