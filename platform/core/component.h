#pragma once
#include <string>
#include <string_view>
#include <type_traits>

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

// The contact calls a component may take, as bits: the physics world calls only the
// components whose type overrides the call (see ContactCallsOf).
enum ContactCall : uint8_t {
    kCollisionBeginCall = 1u << 0,
    kCollisionStayCall = 1u << 1,
    kCollisionEndCall = 1u << 2,
    kTriggerBeginCall = 1u << 3,
    kTriggerStayCall = 1u << 4,
    kTriggerEndCall = 1u << 5,
    kEveryContactCall = 0x3F,
};

// The per-frame calls a component may take, as bits: the scene and the animator call only
// the components whose type overrides the call (see FrameCallsOf).
enum FrameCall : uint8_t {
    kUpdateCall = 1u << 0,
    kLateUpdateCall = 1u << 1,
    kFixedUpdateCall = 1u << 2,
    kRootMotionCall = 1u << 3,
    kEveryFrameCall = 0x0F,
};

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

    // The contact calls this component's type overrides (ContactCall bits).
    uint8_t contactCalls() const { return contactCalls_; }
    // The per-frame calls this component's type overrides (FrameCall bits).
    uint8_t frameCalls() const { return frameCalls_; }
    // Whether its animator calls OnRootMotion: its type overrides it and it has not turned
    // the call off.
    bool takesRootMotion() const { return (frameCalls_ & kRootMotionCall) && !rootMotionOff_; }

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

  protected:
    // Turns the animator's OnRootMotion calls off, or back on, for a component that has no
    // use for them for now; the animator sees the change at its next evaluation.
    void SetTakesRootMotion(bool takes);

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    uint64_t attachOrder_ = 0;  // rises with each attachment; 0 for the transform
    uint8_t contactCalls_ = kEveryContactCall;
    uint8_t frameCalls_ = kEveryFrameCall;
    bool enabled_ = true;
    bool live_ = false;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool rootMotionOff_ = false;
};

namespace detail {
// True when T takes the call as Component declares it (it does not override it). A call that
// T overrides out of reach (privately) counts as overridden.
#define SANDBOX_INHERITS_CONTACT_CALL(Call, Parameter)                               \
    requires {                                                                       \
        requires std::is_same_v<decltype(&T::Call), void (Component::*)(Parameter)>; \
    }
template <class T>
constexpr uint8_t ContactCallsOf() {
    uint8_t calls = 0;
    if constexpr (!SANDBOX_INHERITS_CONTACT_CALL(OnCollisionBegin, const Collision&)) {
        calls |= kCollisionBeginCall;
    }
    if constexpr (!SANDBOX_INHERITS_CONTACT_CALL(OnCollisionStay, const Collision&)) {
        calls |= kCollisionStayCall;
    }
    if constexpr (!SANDBOX_INHERITS_CONTACT_CALL(OnCollisionEnd, const Collision&)) {
        calls |= kCollisionEndCall;
    }
    if constexpr (!SANDBOX_INHERITS_CONTACT_CALL(OnTriggerBegin, Collider&)) {
        calls |= kTriggerBeginCall;
    }
    if constexpr (!SANDBOX_INHERITS_CONTACT_CALL(OnTriggerStay, Collider&)) {
        calls |= kTriggerStayCall;
    }
    if constexpr (!SANDBOX_INHERITS_CONTACT_CALL(OnTriggerEnd, Collider&)) {
        calls |= kTriggerEndCall;
    }
    return calls;
}
#undef SANDBOX_INHERITS_CONTACT_CALL

// The same for the per-frame calls.
#define SANDBOX_INHERITS_FRAME_CALL(Call)                                   \
    requires {                                                              \
        requires std::is_same_v<decltype(&T::Call), void (Component::*)()>; \
    }
template <class T>
constexpr uint8_t FrameCallsOf() {
    uint8_t calls = 0;
    if constexpr (!SANDBOX_INHERITS_FRAME_CALL(OnUpdate)) {
        calls |= kUpdateCall;
    }
    if constexpr (!SANDBOX_INHERITS_FRAME_CALL(OnLateUpdate)) {
        calls |= kLateUpdateCall;
    }
    if constexpr (!SANDBOX_INHERITS_FRAME_CALL(OnFixedUpdate)) {
        calls |= kFixedUpdateCall;
    }
    if constexpr (!SANDBOX_INHERITS_FRAME_CALL(OnRootMotion)) {
        calls |= kRootMotionCall;
    }
    return calls;
}
#undef SANDBOX_INHERITS_FRAME_CALL
}  // namespace detail

}  // namespace engine
