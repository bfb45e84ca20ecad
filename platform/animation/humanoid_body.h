#pragma once
#include <memory>
#include <vector>

#include "platform/core/mesh.h"
#include "platform/math/math.h"

namespace engine::Humanoid {

// Parts of the body mesh that clothes colour separately. Every vertex's uv names its region:
// u = (region + 0.5) / kRegionCount, v = 0.5, so a kRegionCount x 1 palette texture, point
// sampled, dresses the one shared mesh (one colour a texel, in this order).
enum class BodyRegion {
    Skin,      // face, neck
    Hair,      // top and back of the head
    Shirt,     // chest, back, shoulders and upper arms
    Sleeves,   // forearms: skin for short sleeves, cloth for long ones
    Hands,     // skin or gloves
    Trousers,  // hips and legs
    Shoes,
    Eyes,
    Belt,  // the band between shirt and trousers
    kRegionCount
};

// The texture coordinate every vertex of `region` carries.
Vector2 RegionUv(BodyRegion region);

// The body of the humanoid skeleton as one smooth mesh in the rest pose, in the space of the
// skeleton's root (metres, feet at y = 0, facing +z): a head with eyes, a nose and hair, a
// neck, a torso, arms with hands and legs with shoes, each vertex weighted to up to four of
// the skeleton's bones (bone indices are Humanoid::Bone values) and blended across the
// joints. Built once and shared; registered in AssetLibrary<Mesh> as "Humanoid Body".
std::shared_ptr<Mesh> BodyMesh();

// Bind poses of the body mesh for a skinned renderer whose bones are the skeleton's in Bone
// order: each takes a vertex of the mesh (root space) into its bone's rest space.
std::vector<Matrix4x4> BodyBindPoses();

}  // namespace engine::Humanoid
