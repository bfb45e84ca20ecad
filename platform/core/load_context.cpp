#include "platform/core/load_context.h"

#include "platform/core/scene.h"
#include "platform/core/scene_file_internal.h"

namespace engine {

void LoadContext::Fail(const std::string& problem) const {
    std::string message = file + ": ";
    message += objectPath.empty() ? std::string("(top level)") : "object \"" + objectPath + "\"";
    if (!field.empty()) {
        message += ", field \"" + field + "\"";
    }
    throw SceneFileError(message + ": " + problem);
}

void LoadContext::Defer(std::function<void()> step) {
    impl->deferred.push_back(std::move(step));
}

GameObject* LoadContext::ResolveObject(std::string_view reference) const {
    if (reference.starts_with('#')) {
        auto it = impl->ids.find(reference.substr(1));
        return it == impl->ids.end() ? nullptr : it->second;
    }
    if (!reference.starts_with('/')) {
        return nullptr;
    }
    reference.remove_prefix(1);
    const size_t slash = reference.find('/');
    const std::string_view rootName = reference.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : reference.substr(slash + 1);
    for (GameObject* root : impl->roots) {
        if (root->name() == rootName) {
            Transform* found = root->transform().Find(rest);
            return found ? &found->gameObject() : nullptr;
        }
    }
    // Outside a file (the inspector), paths name objects of the running scene.
    if (impl->roots.empty() && impl->scene) {
        for (GameObject* root : impl->scene->RootObjects()) {
            if (root->name() == rootName) {
                Transform* found = root->transform().Find(rest);
                return found ? &found->gameObject() : nullptr;
            }
        }
    }
    return nullptr;
}

Json SaveContext::ReferenceTo(const GameObject* object) {
    if (!object) {
        return nullptr;
    }
    auto it = impl->ids.find(object);
    if (it != impl->ids.end()) {
        return "#" + std::to_string(it->second);
    }
    impl->externals.emplace_back(const_cast<GameObject*>(object));
    return Json{{"external", impl->externals.size() - 1}};
}

}  // namespace engine
