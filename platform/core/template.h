#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace engine {

// A template: an object description instantiated any number of times. References inside
// it point to each copy's own objects.
//
// A template file may be a variant of another: {"variantOf": "templates/base.json",
// "edits": [edit...]}, where each edit picks an object of the base ("object": "Hips/Spine" by
// child names, the root when left out) and does one thing to it:
//   {"keys": {"tag": "Friendly"}}                 sets object keys (not components or children)
//   {"set": {"type": "TarvixAI", "field": 1}}      sets fields of its first component of a type;
//                                                  objects merge member by member, other values
//                                                  (arrays, null) replace the base's
//   {"remove": "DistractedStateBehaviour"}        removes its first component of a type
//   {"add": {"type": "...", ...}, "after": "T"}    adds a component after the first of type T
//                                                  (at the end without "after")
//   {"addChild": {"name": "Gun", ...}}             adds a child object after its others
// Bases may be variants themselves, up to 16 levels.
class Template {
  public:
    // From JSON text or a file under the game's data folder; nullptr after logging an error.
    static std::shared_ptr<Template> FromJson(const Json& source, std::string sourceName);
    static std::shared_ptr<Template> FromFile(const std::string& relativePath);
    // From a live object: its serialisable fields and children as they are now.
    static std::shared_ptr<Template> FromObject(const GameObject& original);

    // Creates a copy at the given pose; nullptr (after logging) when the description is bad.
    GameObject* Instantiate(Scene& scene, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr) const;
    GameObject* Instantiate(Scene& scene, Transform* parent = nullptr) const;

    const Json& description() const { return *description_; }
    const std::string& sourceName() const { return sourceName_; }

  private:
    std::shared_ptr<const Json> description_;
    std::string sourceName_;
    std::vector<Handle<GameObject>> externals_;
};

// A copy of a live object (with its subtree and serialisable fields) at a pose; references
// inside the copied subtree point to the copy, references outside stay as they were.
GameObject* Instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr);

}  // namespace engine
