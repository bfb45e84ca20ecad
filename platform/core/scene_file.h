#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace engine {

// A template: an object description instantiated any number of times. References inside
// it point to each copy's own objects.
class Template {
  public:
    // From JSON text or a file under the game's data folder; nullptr after logging an error.
    static std::shared_ptr<Template> FromJson(const Json& description, std::string sourceName);
    static std::shared_ptr<Template> FromFile(const std::string& relativePath);
    // From a live object: its serialisable fields and children as they are now.
    static std::shared_ptr<Template> FromObject(const GameObject& original);

    // Creates a copy at the given pose; nullptr (after logging) when the description is bad.
    GameObject* Instantiate(Scene& scene, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr) const;
    GameObject* Instantiate(Scene& scene, Transform* parent = nullptr) const;

    const Json& description() const { return description_; }
    const std::string& sourceName() const { return sourceName_; }

  private:
    Json description_;
    std::string sourceName_;
    std::vector<Handle<GameObject>> externals_;
};

// A copy of a live object (with its subtree and serialisable fields) at a pose; references
// inside the copied subtree point to the copy, references outside stay as they were.
GameObject* Instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr);

// Scene files: { "layers": {"8": "Hostile"}, "objects": [ object... ] } where an object is
// { "name", "id"?, "tag"?, "layer"?, "active"?, "position"?, "rotation"? (Euler degrees),
//   "scale"?, "components": [ {"type", "enabled"?, field values...} ], "children": [...] }.
namespace SceneFile {
// Loads into the scene; on any error logs one line and creates nothing. Returns success.
bool Load(Scene& scene, const Json& description, const std::string& sourceName);
bool LoadFile(Scene& scene, const std::string& relativePath);
// Writes live objects (roots with their subtrees) back to the file format.
Json Save(const std::vector<GameObject*>& roots);
// The folder relative paths resolve under (the game's data folder by default).
void SetDataRoot(std::string folder);
const std::string& DataRoot();
}  // namespace SceneFile

// Inspector access: a component's fields as JSON, and writing one back. The debug inspector
// edits fields through these.
Json ReadFields(Component& component);
bool WriteField(Component& component, std::string_view field, const Json& value,
                std::string& error);

}  // namespace engine
