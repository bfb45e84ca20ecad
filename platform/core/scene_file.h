#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/inspector.h"
#include "platform/core/layers.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"
#include "platform/math/math.h"

namespace engine {

// Scene files: { "layers": {"8": "Hostile"}, "objects": [ object... ] } where an object is
// { "name", "id"?, "tag"?, "layer"?, "active"?, "position"?, "rotation"? (Euler degrees),
//   "scale"?, "components": [ {"type", "enabled"?, field values...} ], "children": [...] }.
namespace SceneFile {
// Loads into the scene; on any error logs one line and creates nothing. Returns success.
bool Load(Scene& scene, const Json& description, const std::string& sourceName);
bool LoadFile(Scene& scene, const std::string& relativePath);
// Loads JSON text as a scene file named `sourceName` in error lines.
bool LoadText(Scene& scene, std::string_view text, const std::string& sourceName);
// Writes live objects (roots with their subtrees) back to the file format.
Json Save(const std::vector<GameObject*>& roots);
// The data root relative paths resolve under (DataFiles::Root(): found at run time by default).
void SetDataRoot(std::string folder);
const std::string& DataRoot();
}  // namespace SceneFile

}  // namespace engine
