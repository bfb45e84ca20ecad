#pragma once
#include <concepts>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/core/prefetch.h"

namespace engine {

// Base of everything a handle can point at (scene objects and components). Each object owns
// a life token; handles watch the token, so they test as absent once the object is gone.
class Object {
  public:
    Object();
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique per object for the whole run, > 0.
    uint64_t instanceId() const { return instanceId_; }

  private:
    template <class T>
    friend class Handle;
    std::shared_ptr<char> lifeToken_ = std::make_shared<char>('\0');
    uint64_t instanceId_;
};

// Thrown when gameplay code reaches through an absent handle. The engine catches it around
// every component call and ends that call (the next frame starts over), logging an error.
class MissingReference : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A weak reference to a scene object or component. Never owns; absent once the target is
// destroyed. Dereferencing an absent handle throws MissingReference.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : target_(target) {
        if (target) {
            token_ = target->Object::lifeToken_;
        }
    }
    Handle(T& target) : Handle(&target) {}
    template <class U>
    requires std::convertible_to<U*, T*> Handle(const Handle<U>& other)
        : Handle(static_cast<T*>(other.get())) {}

    // The target, or nullptr when absent.
    T* get() const { return token_.expired() ? nullptr : target_; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &Require(); }
    T& operator*() const { return Require(); }
    T& Require() const {
        T* target = get();
        if (!target) {
            throw MissingReference("a reference is missing or was destroyed");
        }
        return *target;
    }

    // The target as a U (dynamic cast), absent when it is not one.
    template <class U>
    Handle<U> As() const {
        return Handle<U>(dynamic_cast<U*>(get()));
    }

    void Reset() { *this = Handle(); }

    // Whether it was made from `target`, which may have gone since: nothing is asked of
    // the target or its token.
    bool PointsAt(const T* target) const { return target_ == target; }

    // Asks for the target's first `bytes` ahead of a get(), where the target's life token
    // usually lies too; unchecked and harmless when the target has gone.
    void Prefetch(size_t bytes) const { PrefetchBytes(target_, bytes); }

    friend bool operator==(const Handle& a, const Handle& b) {
        // One target under one token gives one answer, alive or not: the token is not read.
        if (a.target_ == b.target_ && !a.token_.owner_before(b.token_) &&
            !b.token_.owner_before(a.token_)) {
            return true;
        }
        return a.get() == b.get();
    }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    T* target_ = nullptr;
    std::weak_ptr<char> token_;
};

// Checked access: the target of a handle, or MissingReference.
template <class T>
T& Require(const Handle<T>& handle) {
    return handle.Require();
}

}  // namespace engine
