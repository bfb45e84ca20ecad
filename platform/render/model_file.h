#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/mesh.h"
#include "platform/math/math.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace engine {

// The bones of one skin as the file poses them: joint i is bone i of the skin's meshes'
// boneWeights. Parents index this list (-1: a root of the skin); positions in metres.
struct ModelSkin {
    std::string name;
    std::vector<std::string> jointNames;
    std::vector<int> jointParents;
    std::vector<Vector3> localPositions;
    std::vector<Quaternion> localRotations;
    std::vector<Vector3> localScales;
    // The inverse of each joint's world matrix when the meshes were bound, in mesh space.
    std::vector<Matrix4x4> bindPoses;
};

// What one glTF 2.0 file (.gltf with embedded or side-by-side buffers, or .glb) holds, turned
// into our types and axes: x is mirrored (glTF is right-handed; the model keeps facing +z),
// texture rows run bottom first. Each glTF mesh becomes one Mesh (its triangle primitives
// merged); `meshMaterials[i]` is the material of mesh i's first primitive (nullptr: none).
struct ModelFile {
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<Material>> meshMaterials;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Texture>> textures;
    std::vector<ModelSkin> skins;
};

namespace ModelFiles {

// Reads a glTF file under the data root (files it names are read beside it, through the data
// root too). nullptr after one error line naming the file when it cannot be read or is
// malformed (accessors outside their buffers, indices past the vertices, ...).
std::shared_ptr<ModelFile> Load(const std::string& path);

// Loads the file and registers its meshes, materials and textures by name, so scene files can
// point at them: each as "<path>/<name in the file>" (unnamed ones "<path>/mesh0",
// "<path>/material1", ...), and the first mesh and its material also as "<path>" itself.
std::shared_ptr<ModelFile> LoadAndRegister(const std::string& path);

}  // namespace ModelFiles

}  // namespace engine
