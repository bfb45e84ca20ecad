#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/mesh.h"
#include "platform/render/material.h"
#include "world/city/city_layout.h"

namespace city {

// A prop drawn from a model file: each of the file's meshes with its material and the name the
// city registers that material under ("City <Prop> <material name>") as it builds, so its
// drawings merge every copy of a part into one call like its other pieces. Meshes in metres,
// standing on y = 0, facing +z.
struct PropModel {
    struct Part {
        std::shared_ptr<engine::Mesh> mesh;
        std::shared_ptr<engine::Material> paint;
        std::string material;
    };
    std::vector<Part> parts;
};

// Reads a model file under the data root for the prop named `prop` ("Bench"). nullopt when
// the file is missing or malformed (the loader's error line names the file) or holds no mesh
// with a material (one error line naming the file).
std::optional<PropModel> LoadPropModel(const std::string& path, const std::string& prop);

// The props that are drawn from files, by kind; kinds not here are drawn with the city's own
// shapes.
class PropModels {
  public:
    // Reads models/bench.glb, models/bin.glb, models/hydrant.glb and models/dumpster.glb; a kind
    // whose file cannot be used is left out.
    static PropModels LoadShipped();

    void Set(PropKind kind, PropModel model) { models_[kind] = std::move(model); }
    const PropModel* Find(PropKind kind) const;
    // Adds every part's material to the material library under its name.
    void RegisterMaterials() const;

  private:
    std::map<PropKind, PropModel> models_;
};

// The shipped models, read at the first call and kept for the process.
const PropModels& ShippedPropModels();

}  // namespace city
