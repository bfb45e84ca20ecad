/*
 * Runs an Event's scene-set bindings and then its code listeners. Each binding looks up its target
 * through a handle and calls the named operation inside the scene's Guarded call, while listeners
 * run under a local try block.
 */
#include "platform/core/events.h"

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace engine {

void Event::AddBinding(Handle<Component> target, std::string operation, Argument argument) {
    bindings_.push_back(Binding{std::move(target), std::move(operation), std::move(argument)});
}

void Event::Invoke() const {
    // A callback may change this event; call a copy.
    const std::vector<Binding> bindings = bindings_;
    const std::vector<std::function<void()>> listeners = listeners_;
    for (const Binding& binding : bindings) {
        Component* target = binding.target.get();
        if (!target) {
            continue;
        }
        target->scene().Guarded(*target, binding.operation.c_str(), [&] {
            if (!target->CallOperation(binding.operation, binding.argument)) {
                Log::Warning("event target " + target->type().name + " has no operation " +
                             binding.operation);
            }
        });
    }
    for (const auto& listener : listeners) {
        // Only MissingReference is caught, so one listener's missing reference does not stop the
        // rest; any other exception leaves Invoke and skips them.
        try {
            listener();
        } catch (const MissingReference& missing) {
            Log::Error(std::string("missing reference in an event listener: ") + missing.what());
        }
    }
}

}  // namespace engine
