#pragma once
// Private to the scene-file sources: the reading and writing state behind the contexts, and
// the helpers the reader, the writer and the inspector share.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/load_context.h"

namespace engine {

class Scene;

struct LoadContext::Impl {
    Scene* scene = nullptr;
    std::map<std::string, GameObject*, std::less<>> ids;
    std::vector<GameObject*> roots;
    const std::vector<Handle<GameObject>>* externals = nullptr;
    std::vector<std::function<void()>> deferred;
};

struct SaveContext::Impl {
    std::map<const GameObject*, int> ids;
    std::vector<Handle<GameObject>> externals;
};

namespace scenefile {
// Files nested deeper than this are refused before anything walks them recursively.
constexpr size_t kMaxJsonDepth = 128;
// Reads a JSON file under the data folder; false with `problem` set when it cannot.
bool ReadJsonFile(const std::string& relative, Json& out, std::string& problem);
// Parses JSON text; false with `problem` set when it is malformed or nested too deep.
bool ParseJson(std::string_view text, Json& out, std::string& problem);
// Turns a template variant ({"variantOf": base file, "edits": [...]}, see template.h) into the
// plain description it stands for, reading its bases; other descriptions are left as they are.
// False with `problem` set when a base cannot be read or an edit names nothing.
bool ExpandVariant(Json& description, std::string& problem);
// Whether a value nests deeper than kMaxJsonDepth (checked without recursion).
bool NestedTooDeep(const Json& root);
// Gives every object of the subtree its id for references, in depth-first order.
void NumberSubtree(const GameObject& object, SaveContext& context);
// Writes one object and its subtree; `root` writes the world pose instead of the local one.
Json SaveObject(const GameObject& object, SaveContext& context, bool root);
}  // namespace scenefile

}  // namespace engine
