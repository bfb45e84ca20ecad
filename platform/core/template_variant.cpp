/*
 * Replaces a variant description by its base with the edits applied. ExpandNested reads the base
 * file and expands it first, so by the time edits run the base is a plain description, however
 * many levels it came through. A VariantEditor then applies the edits in order to that one JSON
 * tree, each seeing the results of those before it. The caller's description is overwritten only
 * after the last edit has succeeded; on failure it is left as it was and the problem text says
 * where the expansion stopped.
 */
#include <set>

#include "platform/core/scene_file_internal.h"

namespace engine {

namespace {

// Variants of variants: more levels than this is taken for a template that is its own base.
constexpr int kMaxVariantNesting = 16;

// Closed lists: a key outside them fails the expansion, so a misspelt key is reported instead of
// being ignored.
const std::set<std::string, std::less<>> kVariantKeys = {"variantOf", "edits"};
const std::set<std::string, std::less<>> kEditKeys = {"object", "keys",  "set",     "remove",
                                                      "add",    "after", "addChild"};

// Objects merge member by member; anything else, null included, replaces the old value.
void MergeInto(Json& target, const Json& patch) {
    // A key new to the target arrives here as null, because target[key] creates it, and so takes
    // the patch whole. Merging {"a": {"y": 3}} into {"a": {"x": 1, "y": 2}} gives {"a": {"x": 1,
    // "y": 3}}.
    if (!patch.is_object() || !target.is_object()) {
        target = patch;
        return;
    }
    for (const auto& [key, value] : patch.items()) {
        MergeInto(target[key], value);
    }
}

// The description of the object at `path` ("" the root, "Hips/Spine" by child names).
Json* FindObject(Json& root, const std::string& path) {
    Json* object = &root;
    size_t start = 0;
    while (start < path.size()) {
        const size_t slash = path.find('/', start);
        // For "Hips/Spine" the first pass takes "Hips" and moves start to 5. The second finds no
        // slash, so the count is large enough for substr to take the rest, and start becomes 10,
        // the path's length, which ends the loop.
        const std::string name = path.substr(start, slash - start);
        Json* found = nullptr;
        if (object->contains("children") && (*object)["children"].is_array()) {
            for (Json& child : (*object)["children"]) {
                if (child.is_object() && child.value("name", std::string()) == name) {
                    found = &child;
                    break;
                }
            }
        }
        if (!found) {
            return nullptr;
        }
        object = found;
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return object;
}

// The index of the first component of `type` on the object, -1 when it has none.
int FindComponent(const Json& object, const std::string& type) {
    if (!object.contains("components") || !object["components"].is_array()) {
        return -1;
    }
    const Json& components = object["components"];
    for (size_t i = 0; i < components.size(); ++i) {
        if (components[i].is_object() && components[i].value("type", std::string()) == type) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Edits the base in place. An edit that fails does not undo the ones before it, so the base is of
// use only when every Apply has succeeded.
class VariantEditor {
  public:
    explicit VariantEditor(Json& base) : base_(base) {}

    // Applies one edit; false with `problem` set when it names nothing or is malformed.
    bool Apply(const Json& edit, std::string& problem) {
        if (!edit.is_object()) {
            problem = "an edit is an object";
            return false;
        }
        for (const auto& [key, value] : edit.items()) {
            if (!kEditKeys.count(key)) {
                problem = "unknown key \"" + key + "\"";
                return false;
            }
        }
        const std::string path = edit.contains("object") && edit["object"].is_string()
                                     ? edit["object"].get<std::string>()
                                     : "";
        // Looked up again for each edit, since an earlier "addChild" can move the elements of a
        // children array and leave an older pointer dangling.
        object_ = FindObject(base_, path);
        if (!object_) {
            problem = "no object \"" + path + "\" in the base";
            return false;
        }
        where_ = " on object \"" + path + "\"";
        // Each test counts as 0 or 1, so an edit with both "set" and "remove" gives 2 and is
        // refused, as is one without an action, which gives 0. "after" is not counted: it only
        // places what "add" adds.
        const int actions = edit.contains("keys") + edit.contains("set") + edit.contains("remove") +
                            edit.contains("add") + edit.contains("addChild");
        if (actions != 1) {
            problem = "an edit does one of \"keys\", \"set\", \"remove\", \"add\" and \"addChild\"";
            return false;
        }
        if (edit.contains("keys")) {
            return SetObjectKeys(edit["keys"], problem);
        }
        if (edit.contains("set")) {
            return SetFields(edit["set"], problem);
        }
        if (edit.contains("remove")) {
            return Remove(edit["remove"], problem);
        }
        if (edit.contains("addChild")) {
            return AddChild(edit["addChild"], problem);
        }
        return Add(edit["add"], edit.contains("after") ? &edit["after"] : nullptr, problem);
    }

  private:
    bool SetObjectKeys(const Json& keys, std::string& problem) {
        // Merging would replace these two arrays whole; they are changed through the other
        // actions.
        if (!keys.is_object() || keys.contains("components") || keys.contains("children")) {
            problem = "\"keys\" is an object of object keys other than components and children";
            return false;
        }
        MergeInto(*object_, keys);
        return true;
    }

    bool SetFields(const Json& fields, std::string& problem) {
        const int index = ComponentNamedBy(fields, "set", problem);
        if (index < 0) {
            return false;
        }
        // The fields include "type", but it equals the one the component was found by, so the
        // merge leaves the type as it is.
        MergeInto((*object_)["components"][index], fields);
        return true;
    }

    bool Remove(const Json& type, std::string& problem) {
        if (!type.is_string()) {
            problem = "\"remove\" names a component type";
            return false;
        }
        const int index = FindComponent(*object_, type.get<std::string>());
        if (index < 0) {
            problem = "no component \"" + type.get<std::string>() + "\"" + where_;
            return false;
        }
        Json& components = (*object_)["components"];
        components.erase(components.begin() + index);
        return true;
    }

    bool Add(const Json& component, const Json* after, std::string& problem) {
        if (!component.is_object() || !component.contains("type")) {
            problem = "\"add\" is a component with a \"type\"";
            return false;
        }
        // Indexing creates a missing "components" as null, which is then turned into an empty
        // array to add to.
        Json& components = (*object_)["components"];
        if (components.is_null()) {
            components = Json::array();
        }
        if (!after) {
            components.push_back(component);
            return true;
        }
        if (!after->is_string()) {
            problem = "\"after\" names a component type";
            return false;
        }
        const int index = FindComponent(*object_, after->get<std::string>());
        if (index < 0) {
            problem = "no component \"" + after->get<std::string>() + "\"" + where_;
            return false;
        }
        // With components A, B, A and "after" naming A, the index is 0 and the new one goes in at
        // 1, giving A, new, B, A.
        components.insert(components.begin() + index + 1, component);
        return true;
    }

    bool AddChild(const Json& child, std::string& problem) {
        if (!child.is_object()) {
            problem = "\"addChild\" is an object description";
            return false;
        }
        Json& children = (*object_)["children"];
        if (children.is_null()) {
            children = Json::array();
        }
        children.push_back(child);
        return true;
    }

    // The index of the component an edit's fields name by their "type"; -1 with `problem`.
    int ComponentNamedBy(const Json& fields, const char* action, std::string& problem) {
        if (!fields.is_object() || !fields.contains("type") || !fields["type"].is_string()) {
            problem = std::string("\"") + action +
                      "\" is an object of fields with the component's \"type\"";
            return -1;
        }
        const std::string type = fields["type"].get<std::string>();
        const int index = FindComponent(*object_, type);
        if (index < 0) {
            problem = "no component \"" + type + "\"" + where_;
        }
        return index;
    }

    Json& base_;
    Json* object_ = nullptr;
    std::string where_;
};

bool ExpandNested(Json& description, std::string& problem, int nesting) {
    // A plain description is finished as it is, which also ends the recursion.
    if (!description.is_object() || !description.contains("variantOf")) {
        return true;
    }
    for (const auto& [key, value] : description.items()) {
        if (!kVariantKeys.count(key)) {
            problem = "unknown key \"" + key + "\" in a variant";
            return false;
        }
    }
    // Nesting starts at 0, so up to 16 variants can stand on top of a plain base and one more is
    // refused. Without this limit a template naming itself as its base would recurse without end.
    if (nesting >= kMaxVariantNesting) {
        problem = "variants nest more than " + std::to_string(kMaxVariantNesting) +
                  " deep (is a template a variant of itself?)";
        return false;
    }
    const Json& basePath = description["variantOf"];
    if (!basePath.is_string()) {
        problem = "\"variantOf\" names a template file";
        return false;
    }
    const std::string baseName = basePath.get<std::string>();
    Json base;
    if (!scenefile::ReadJsonFile(baseName, base, problem) ||
        !ExpandNested(base, problem, nesting + 1)) {
        // Each level puts its own base in front, so the message reads from the outermost base down
        // to the one that failed.
        problem = "base template \"" + baseName + "\": " + problem;
        return false;
    }
    // A file that is not a variant comes through ExpandNested whatever its JSON type, yet the
    // editor needs an object at the root.
    if (!base.is_object()) {
        problem = "base template \"" + baseName + "\" is not one object description";
        return false;
    }
    const Json edits = description.value("edits", Json::array());
    if (!edits.is_array()) {
        problem = "\"edits\" must be an array";
        return false;
    }
    VariantEditor editor(base);
    for (size_t i = 0; i < edits.size(); ++i) {
        if (!editor.Apply(edits[i], problem)) {
            problem = "edits[" + std::to_string(i) + "]: " + problem;
            return false;
        }
    }
    description = std::move(base);
    return true;
}

}  // namespace

bool scenefile::ExpandVariant(Json& description, std::string& problem) {
    return ExpandNested(description, problem, 0);
}

}  // namespace engine
