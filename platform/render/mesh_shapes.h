#pragma once
#include <memory>
#include <vector>

#include "platform/core/mesh.h"
#include "platform/math/math.h"

namespace engine {

// Shapes the core's Mesh does not build, and merging. Sizes in metres.
namespace MeshShapes {
// An upright cylinder centred on the origin, capped at both ends; segments >= 3.
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 16);

// One mesh of several, each placed by its matrix (normals turned with it): many static
// props drawn as one.
struct MeshPart {
    const Mesh* mesh;
    Matrix4x4 placement;
};
std::shared_ptr<Mesh> Merge(const std::vector<MeshPart>& parts);
}  // namespace MeshShapes

}  // namespace engine
