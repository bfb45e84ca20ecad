#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/reflection.h"

namespace engine {

class GameObject;

// A scene-file problem: the message names the file, the object path and the field.
class SceneFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reading state handed to field codecs: where in the file we are, and the references to
// resolve once every object of the file exists.
class LoadContext {
  public:
    // Throws SceneFileError naming file, object path and field.
    [[noreturn]] void Fail(const std::string& problem) const;
    // The one-line text Fail throws with.
    std::string Message(const std::string& problem) const;
    // Runs after all objects of the file exist (reference resolution).
    void Defer(std::function<void()> step);
    // The object a reference string names: "#id" or "/Root/Child" (from the file's root;
    // in a template the template's root), nullptr when it names nothing.
    GameObject* ResolveObject(std::string_view reference) const;
    GameObject* owner() const { return owner_; }

    // Internal state, set by the loader.
    std::string file;
    std::string objectPath;
    std::string field;
    GameObject* owner_ = nullptr;
    struct Impl;
    Impl* impl = nullptr;
};

// Writing state handed to field codecs: the subtree being written, for references.
class SaveContext {
  public:
    // The reference string for an object: a path inside the written subtree, or an external
    // reference that keeps pointing at the same object when the copy is made.
    Json ReferenceTo(const GameObject* object);

    struct Impl;
    Impl* impl = nullptr;
};

}  // namespace engine
