#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/argument.h"
#include "platform/core/object.h"

namespace engine {

class Component;

// A configured event: callbacks set in the scene file (a component and one of its named
// operations, with an optional argument) or added in code. Invoking calls them in order.
class Event {
  public:
    struct Binding {
        Handle<Component> target;
        std::string operation;
        Argument argument;
    };

    void AddBinding(Handle<Component> target, std::string operation, Argument argument = {});
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // Scene-set bindings first, then code listeners. Absent targets are skipped.
    void Invoke() const;

    const std::vector<Binding>& bindings() const { return bindings_; }
    std::vector<Binding>& bindings() { return bindings_; }
    size_t listenerCount() const { return listeners_.size(); }

  private:
    std::vector<Binding> bindings_;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
