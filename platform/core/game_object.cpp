/*
 * Builds a scene object around its transform, takes ownership of further components, and carries
 * activity changes and named messages through the transform tree. Components added later go
 * through Attach, which updates the object's call summary and version before handing the component
 * to the scene. The change counters are shared by all objects, so a cache should compare a version
 * for equality and not read it as a count for one object.
 */
#include "platform/core/game_object.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    // The transform is stored directly and not through Attach, so it takes the first slot and
    // transform_ is set before any other component can be added.
    auto transform = std::make_unique<Transform>();
    transform_ = transform.get();
    transform->gameObject_ = this;
    transform->contactCalls_ = detail::ContactCallsOf<Transform>();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

namespace {
uint64_t layerChanges = 0;
}  // namespace

void GameObject::SetLayer(int layer) {
    if (layer >= 0 && layer < Layers::kCount && layer != layer_) {
        layer_ = layer;
        ++layerChanges;
    }
}

uint64_t GameObject::layersVersion() {
    return layerChanges;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_->parent();
    // The parent's flag already combines all its ancestors, so one look upward is enough. Under an
    // inactive parent, switching activeSelf_ from false to true still gives false, and the check
    // below stops before the children are visited.
    const bool active = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    if (active == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = active;
    // The new flag has to be stored before the recursion, because each child reads its parent's
    // activeInHierarchy_.
    scene_->RefreshLiveAll(*this);
    for (int i = 0; i < transform_->childCount(); ++i) {
        transform_->GetChild(i)->gameObject().RefreshActiveInHierarchy();
    }
}

namespace {
uint64_t componentChanges = 0;
uint64_t contactCallChanges = 0;
}  // namespace

uint64_t GameObject::contactCallsVersion() {
    return contactCallChanges;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    // Only the exact type's own declaration says which calls it overrides.
    const Component& instance = *component;
    const TypeInfo& type = instance.type();
    // On a mismatch, or with no recorded exactType, both masks claim every call: a surplus bit is
    // harmless in a superset, while a missing one would hide an override.
    const bool exact = type.exactType && *type.exactType == typeid(instance);
    component->contactCalls_ = exact ? type.contactCalls : uint8_t{kEveryContactCall};
    component->frameCalls_ = exact ? type.frameCalls : uint8_t{kEveryFrameCall};
    Component& added = *component;
    Attach(std::move(component));
    return added;
}

void GameObject::ComponentsChanged() {
    componentsVersion_ = ++componentChanges;
}

// Rebuilds the union from scratch, since the OR in Attach can only add bits. Components still in
// the list count even when marked destroyed.
void GameObject::RecountContactCalls() {
    uint8_t calls = 0;
    for (const auto& component : components_) {
        calls |= component->contactCalls_;
    }
    SetContactCalls(calls);
}

void GameObject::SetContactCalls(uint8_t calls) {
    if (calls != contactCalls_) {
        contactCalls_ = calls;
        ++contactCallChanges;
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->gameObject_ = this;
    SetContactCalls(contactCalls_ | component->contactCalls_);
    ComponentsChanged();
    // The reference outlives the move, and later growth of the vector, because the vector holds
    // pointers. Registering comes last, when the component can already be found through its
    // object.
    Component& attached = *component;
    components_.push_back(std::move(component));
    scene_->Register(attached);
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> all;
    for (const auto& component : components_) {
        if (!component->destroyed_) {
            all.push_back(component.get());
        }
    }
    return all;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& component : components_) {
        if (!component->destroyed_ && component->type().IsA(type)) {
            return component.get();
        }
    }
    return nullptr;
}

bool GameObject::SendMessage(std::string_view operation, const Argument& argument) {
    bool received = false;
    // A receiver may add components; walk by index over the components present now.
    const size_t count = components_.size();
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        Component& component = *components_[i];
        if (component.destroyed_ || !component.type().FindOperation(operation)) {
            continue;
        }
        received = true;
        scene_->Guarded(component, "a message",
                        [&] { component.CallOperation(operation, argument); });
    }
    return received;
}

bool GameObject::SendMessageUpwards(std::string_view operation, const Argument& argument) {
    bool received = false;
    Handle<Transform> at(transform_);
    while (at) {
        // The parent is taken before sending, since a receiver may destroy or reparent this
        // object.
        Handle<Transform> parent(at->parent());
        // SendMessage stands left of the ||, so an earlier receiver does not short-circuit it.
        received = at->gameObject().SendMessage(operation, argument) || received;
        at = parent;
    }
    return received;
}

bool GameObject::BroadcastMessage(std::string_view operation, const Argument& argument) {
    if (!activeInHierarchy_) {
        return false;
    }
    bool received = SendMessage(operation, argument);
    // Gathered after this object's own receivers have run, so children they add are included; the
    // handles let the loop below skip a child destroyed meanwhile.
    std::vector<Handle<GameObject>> children;
    for (int i = 0; i < transform_->childCount(); ++i) {
        children.emplace_back(&transform_->GetChild(i)->gameObject());
    }
    for (const Handle<GameObject>& child : children) {
        if (child) {
            received = child->BroadcastMessage(operation, argument) || received;
        }
    }
    return received;
}

void GameObject::DontDestroyOnLoad() {
    transform_->root().gameObject().persistent_ = true;
}

}  // namespace engine
