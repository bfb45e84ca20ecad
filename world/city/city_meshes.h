#pragma once
#include <memory>
#include <string>

#include "platform/core/mesh.h"
#include "platform/math/math.h"
#include "world/city/city_layout.h"

namespace city {

// The meshes every copy of a city piece shares, made once, so that the renderer draws the
// copies of each as one instanced call: a unit cube, an upright unit cylinder and a sphere.
namespace SharedMeshes {
std::shared_ptr<engine::Mesh> Cube();
std::shared_ptr<engine::Mesh> Cylinder();
std::shared_ptr<engine::Mesh> Sphere();
}  // namespace SharedMeshes

// Collects flat quads (road markings, window panes, paths) into one mesh, so a whole set of
// small pieces draws as one call.
class QuadMeshBuilder {
  public:
    // A quad from `corner` spanning `width` metres along `tangent` and `height` along `up`;
    // it faces cross(tangent, up). Its texture runs from `uvFrom` at the corner to `uvTo` at
    // the opposite one.
    void AddQuad(const engine::Vector3& corner, const engine::Vector3& tangent,
                 const engine::Vector3& up, float width, float height,
                 const engine::Vector2& uvFrom = {0, 0}, const engine::Vector2& uvTo = {1, 1});
    // A horizontal quad over the rectangle at height y, facing up.
    void AddFlat(const GroundRect& area, float y);
    bool empty() const { return mesh_->triangles.empty(); }
    // The finished mesh, with its bounds; the builder starts over.
    std::shared_ptr<engine::Mesh> Build(const std::string& name);

  private:
    std::shared_ptr<engine::Mesh> mesh_ = std::make_shared<engine::Mesh>();
};

// Texture coordinates from where each vertex lies, `metresPerTile` to a texture tile, projected
// along the axis its normal mostly points along: the texture keeps its size on pieces of any
// size and runs on seamlessly from one piece to the next.
void ProjectWorldUvs(engine::Mesh& mesh, float metresPerTile);

}  // namespace city
