/*
 * Gives field codecs their error text, range checks, deferred steps and object references. Fail
 * throws what Message builds from the context's file, object path and field, so these must be
 * current while a field is read. ResolveObject turns a string into an object; ReferenceTo turns an
 * object into an id string or an index into the externals list.
 */
#include "platform/core/load_context.h"

#include <cmath>

#include "platform/core/scene.h"
#include "platform/core/scene_file_internal.h"

namespace engine {

namespace {

// Names and keys come from the file: control characters are written as escapes, so the
// error stays one line.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative where
        // char is signed. A newline comes out as \x0a.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            static const char* kHex = "0123456789abcdef";
            line += "\\x";
            line += kHex[(c >> 4) & 0xF];
            line += kHex[c & 0xF];
        } else {
            line += c;
        }
    }
    return line;
}

std::string Number(double value) {
    // Six decimals are written and then trimmed: 0.500000 becomes 0.5, and 100.000000 keeps its
    // zeros before the point and becomes 100.
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string LoadContext::Message(const std::string& problem) const {
    std::string message = file + ": ";
    message += objectPath.empty() ? std::string("(top level)") : "object \"" + objectPath + "\"";
    if (!field.empty()) {
        message += ", field \"" + field + "\"";
    }
    return OneLine(message + ": " + problem);
}

void LoadContext::Fail(const std::string& problem) const {
    throw SceneFileError(Message(problem));
}

void RefuseFieldValue(const LoadContext& context, const std::string& problem) {
    context.Fail(problem);
}

std::string FieldRange::Problem(double value) const {
    // NaN is not below low but also fails value <= high, so it is refused. With low 0 excluded and
    // high infinite, 0 is reported as expected > 0.
    const bool belowLow = lowIncluded ? value < low : value <= low;
    if (!belowLow && value <= high) {
        return {};
    }
    std::string expected;
    if (std::isinf(high)) {
        expected = (lowIncluded ? ">= " : "> ") + Number(low);
    } else {
        expected = "between " + Number(low) + " and " + Number(high);
    }
    return Number(value) + " is out of range (expected " + expected + ")";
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
    // For "/Root/Arm/Hand" this gives "Root" and leaves "Arm/Hand"; without a second slash the
    // whole text is the root name.
    const std::string_view rootName = reference.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : reference.substr(slash + 1);
    for (GameObject* root : impl->roots) {
        if (root->name() == rootName) {
            Transform* found = root->transform().Find(rest);
            // The first root with the name decides, even when the rest of the path is not found
            // under it.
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
    // Each call appends, so an object referenced twice gets two indices, counted from 0.
    impl->externals.emplace_back(const_cast<GameObject*>(object));
    return Json{{"external", impl->externals.size() - 1}};
}

}  // namespace engine
