#pragma once
#include <string>
#include <string_view>

#include "platform/core/argument.h"
#include "platform/core/field_names.h"
#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;

// Base of every component: attached to one scene object, enabled or disabled, and called by the
// engine at the fixed points of the frame. A component is live (receives updates) while it is
// enabled and its object is active in the hierarchy.
class Component : public Object {
  public:
    static const TypeInfo& StaticType();
    virtual const TypeInfo& type() const { return StaticType(); }

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Scene& scene() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* GetComponent() const;

    // Named operations (the type's Describe list).
    bool CallOperation(std::string_view name, const Argument& argument = {});
    // Destroys an object or component of this scene at the end of the frame, after `delay`
    // seconds; the first request for a target wins.
    void Destroy(Object& target, float delay = 0.0f) const;
    // Schedules the named operation after `delay` seconds of game time.
    void Invoke(std::string_view name, float delay);
    // Schedules it after `delay`, then every `interval` seconds (interval <= 0: once).
    void InvokeRepeating(std::string_view name, float delay, float interval);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Engine calls; override what the component needs.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionBegin(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionEnd(const Collision&) {}
    virtual void OnTriggerBegin(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerEnd(Collider&) {}
    // After each animation evaluation, for components that take root motion.
    virtual void OnRootMotion() {}

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

}  // namespace engine
