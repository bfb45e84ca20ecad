/*
 * Gives components their shortcuts to the object and scene they belong to. Identity queries go to
 * the game object, while destruction, scheduled calls and routines go to the scene, the last two
 * with this component as owner. These paths dereference gameObject_, so they need an attached
 * component; SetEnabled and SetTakesRootMotion check for one and may run earlier.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace engine {

const TypeInfo& Component::StaticType() {
    static const TypeInfo info = [] {
        TypeInfo built;
        built.name = "Component";
        built.fromComponent = [](Component* component) -> void* { return component; };
        return built;
    }();
    return info;
}

Transform& Component::transform() const {
    return gameObject_->transform();
}
Scene& Component::scene() const {
    return gameObject_->scene();
}
const std::string& Component::name() const {
    return gameObject_->name();
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::CompareTag(std::string_view tag) const {
    return gameObject_->CompareTag(tag);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Before attachment only the flag is stored, as there is no scene to tell.
    if (gameObject_) {
        scene().RefreshLive(*this);
    }
}

void Component::SetTakesRootMotion(bool takes) {
    // The flag is the inverse of `takes`, so unequal values mean nothing changes: `takes` true
    // with rootMotionOff_ false is already on.
    if (rootMotionOff_ != takes) {
        return;
    }
    rootMotionOff_ = !takes;
    if (gameObject_) {
        gameObject_->ComponentsChanged();
    }
}

bool Component::CallOperation(std::string_view name, const Argument& argument) {
    // type() is virtual, so the name is looked up through the derived type's own info.
    return type().Call(*this, name, argument);
}

void Component::Destroy(Object& target, float delay) const {
    scene().Destroy(target, delay);
}

void Component::Invoke(std::string_view name, float delay) {
    // The interval of -1 asks for a single call, as any value <= 0 does.
    scene().ScheduleCall(*this, name, delay, -1.0f);
}

void Component::InvokeRepeating(std::string_view name, float delay, float interval) {
    scene().ScheduleCall(*this, name, delay, interval);
}

void Component::CancelInvoke(std::string_view name) {
    scene().CancelCalls(*this, name);
}
void Component::CancelInvoke() {
    scene().CancelCalls(*this);
}
bool Component::IsInvoking(std::string_view name) const {
    return scene().HasCall(*this, name);
}
bool Component::IsInvoking() const {
    return scene().HasCall(*this, {});
}

RoutineId Component::StartRoutine(Routine routine) {
    return scene().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    scene().StopRoutine(*this, id);
}
void Component::StopAllRoutines() {
    scene().StopRoutines(*this);
}

}  // namespace engine
