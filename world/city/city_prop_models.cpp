/*
 * Turns model files into lists of drawable parts, keyed by prop kind. Each usable mesh becomes a
 * part carrying its material and a generated name, and the shared set is loaded once, on first
 * request. A kind whose file fails has no entry, so a lookup for it returns null and callers must
 * check. Adding the materials to the library is a separate step from loading.
 */
#include "world/city/city_prop_models.h"

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/render/model_file.h"

namespace city {

std::optional<PropModel> LoadPropModel(const std::string& path, const std::string& prop) {
    const std::shared_ptr<engine::ModelFile> file = engine::ModelFiles::Load(path);
    if (!file) {
        return std::nullopt;
    }
    PropModel model;
    for (size_t i = 0; i < file->meshes.size(); ++i) {
        // meshMaterials runs parallel to meshes, so one index serves both.
        const std::shared_ptr<engine::Material>& material = file->meshMaterials[i];
        if (!material || file->meshes[i]->triangles.empty()) {
            continue;
        }
        // An unnamed material takes its mesh's index in the file, so for the bench's third mesh
        // the name is "City Bench 2"; skipped meshes still count.
        const std::string name =
            "City " + prop + " " + (material->name.empty() ? std::to_string(i) : material->name);
        model.parts.push_back({file->meshes[i], material, name});
    }
    if (model.parts.empty()) {
        engine::Log::Error("city: the model \"" + path + "\" has no mesh with a material");
        return std::nullopt;
    }
    return model;
}

PropModels PropModels::LoadShipped() {
    struct Shipped {
        PropKind kind;
        const char* path;
        const char* prop;
    };
    const Shipped shipped[] = {{PropKind::Bench, "models/bench.glb", "Bench"},
                               {PropKind::Bin, "models/bin.glb", "Bin"},
                               {PropKind::Hydrant, "models/hydrant.glb", "Hydrant"},
                               {PropKind::Dumpster, "models/dumpster.glb", "Dumpster"}};
    PropModels models;
    for (const Shipped& entry : shipped) {
        if (std::optional<PropModel> model = LoadPropModel(entry.path, entry.prop)) {
            models.Set(entry.kind, std::move(*model));
        }
    }
    return models;
}

const PropModel* PropModels::Find(PropKind kind) const {
    const auto it = models_.find(kind);
    // Points into the map, so it is valid only while this PropModels lives.
    return it == models_.end() ? nullptr : &it->second;
}

void PropModels::RegisterMaterials() const {
    for (const auto& [kind, model] : models_) {
        for (const PropModel::Part& part : model.parts) {
            engine::AssetLibrary<engine::Material>::Add(part.material, part.paint);
        }
    }
}

const PropModels& ShippedPropModels() {
    static const PropModels models = PropModels::LoadShipped();
    return models;
}

}  // namespace city
