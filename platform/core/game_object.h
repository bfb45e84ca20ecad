#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"

namespace engine {

// A scene object: name, tag, layer, active flag, one transform and any number of components.
// Created and destroyed only through its scene.
class GameObject : public Object {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Layers outside [0, 31] are refused.
    void SetLayer(int layer);
    // Counts the layer changes of every object so far (for results that depend on layers).
    static uint64_t layersVersion();

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    // Adds a component of type T; its creation call runs at once when the object is active
    // (or when the scene finishes loading).
    template <class T>
    T& AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>();
        component->contactCalls_ = detail::ContactCallsOf<T>();
        component->frameCalls_ = detail::FrameCallsOf<T>();
        T& added = *component;
        Attach(std::move(component));
        return added;
    }
    Component& AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& component : components_) {
            if (auto* found = dynamic_cast<T*>(component.get()); found && !component->destroyed_) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        AppendComponents(found);
        return found;
    }
    // The same into `found`, cleared first: a caller that keeps its vector reuses its
    // capacity and does not allocate once it has grown.
    template <class T>
    void GetComponents(std::vector<T*>& found) const {
        found.clear();
        AppendComponents(found);
    }
    // Depth first over this object and its descendants; inactive objects only on request.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return FindInChildren<T>(transform(), includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(transform(), includeInactive, found);
        return found;
    }
    // The same into `found`, cleared first (its capacity is reused, as for GetComponents).
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& found, bool includeInactive = false) const {
        found.clear();
        CollectInChildren(transform(), includeInactive, found);
    }
    // This object and then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform(); t; t = t->parent()) {
            if (T* found = t->gameObject().GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent() const {
        std::vector<T*> found;
        for (const Transform* t = &transform(); t; t = t->parent()) {
            t->gameObject().AppendComponents(found);
        }
        return found;
    }

    // Every component, the transform first, in the order they were added.
    std::vector<Component*> components() const;
    Component* GetComponent(const TypeInfo& type) const;

    // Calls the named operation on every component of this object that has it.
    // Returns whether any had it. No receiver is not an error.
    bool SendMessage(std::string_view operation, const Argument& argument = {});
    // The same on this object and then each ancestor.
    bool SendMessageUpwards(std::string_view operation, const Argument& argument = {});
    // The same on this object and every active descendant.
    bool BroadcastMessage(std::string_view operation, const Argument& argument = {});

    // Survives scene loads (root objects; a child's root is marked instead).
    void DontDestroyOnLoad();
    bool persistent() const { return persistent_; }

    bool destroyed() const { return destroyed_; }

    // The contact calls (ContactCall bits) that some component here overrides, a superset
    // while a destroyed component waits to be removed: nothing here hears contacts when 0.
    uint8_t contactCalls() const { return contactCalls_; }
    // Changes whenever some object's contactCalls() changes: a system that caches who hears
    // contacts compares it with the value it last saw.
    static uint64_t contactCallsVersion();
    // Changes whenever a component is added here or destroyed, or turns its root-motion calls
    // off or on: a system that caches a lookup on this object compares it with the value it
    // last saw.
    uint64_t componentsVersion() const { return componentsVersion_; }

  private:
    friend class Component;
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy();
    void ComponentsChanged();
    void RecountContactCalls();
    void SetContactCalls(uint8_t calls);
    template <class T>
    void AppendComponents(std::vector<T*>& found) const {
        for (const auto& component : components_) {
            if (auto* match = dynamic_cast<T*>(component.get()); match && !component->destroyed_) {
                found.push_back(match);
            }
        }
    }
    template <class T>
    static T* FindInChildren(const Transform& at, bool includeInactive) {
        const GameObject& object = at.gameObject();
        if (!includeInactive && !object.activeInHierarchy()) {
            return nullptr;
        }
        if (T* found = object.GetComponent<T>()) {
            return found;
        }
        for (int i = 0; i < at.childCount(); ++i) {
            if (T* found = FindInChildren<T>(*at.GetChild(i), includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    static void CollectInChildren(const Transform& at, bool includeInactive,
                                  std::vector<T*>& found) {
        const GameObject& object = at.gameObject();
        if (!includeInactive && !object.activeInHierarchy()) {
            return;
        }
        object.AppendComponents(found);
        for (int i = 0; i < at.childCount(); ++i) {
            CollectInChildren(*at.GetChild(i), includeInactive, found);
        }
    }

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool destroyed_ = false;
    bool creationDeferred_ = false;
    bool beingReplaced_ = false;  // a root of the scene a load is replacing, while it builds
    uint8_t contactCalls_ = 0;
    uint64_t componentsVersion_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace engine
