#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/math.h"

namespace engine {

// Navigation areas are numbered 0..15; a polygon of area k carries the flag 1 << k, and an
// area mask is a set of those flags. Area 0 is "walkable" (mask 1).
namespace NavMeshAreas {
constexpr int kCount = 16;
constexpr int kWalkable = 0;
constexpr int kAllAreas = 0xFFFF;
constexpr int MaskOf(int area) {
    return area >= 0 && area < kCount ? 1 << area : 0;
}
}  // namespace NavMeshAreas

// The result of a point query (nearest point, closest edge, ray cast, random point). When the
// query finds nothing `hit` is false, position is (+inf, +inf, +inf) and distance +inf.
struct NavMeshHit {
    Vector3 position = Vector3::positiveInfinity();  // world metres
    Vector3 normal;                                  // unit and horizontal for edges, else zero
    float distance = Mathf::Infinity;                // metres, >= 0
    int mask = 0;                                    // area flag of the polygon found, 0 if none
    bool hit = false;
};

// How far a calculated path gets: to the goal, to the reachable point nearest the goal, or
// nowhere (start or goal off the mesh; no corners).
enum class NavMeshPathStatus { Complete, Partial, Invalid };

// A path over the mesh as a polyline of corners (world metres). The first corner is the start
// projected onto the mesh, the last the goal (complete) or the nearest reachable point to it
// (partial). Reusing one path object avoids allocating per calculation.
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::Invalid;
    }
    // Sum of the corner-to-corner distances, metres (0 with fewer than two corners).
    float Length() const;
};

// Settings of one agent type, from which one mesh is baked. Cells are the voxels of the bake:
// smaller cells follow the geometry more closely and bake more slowly. Baked edges lie within
// about half a cell of agentRadius from walls and ledges; flat surfaces at whole cell heights
// above the lowest geometry keep their height, others sit up to one cell lower.
struct NavMeshBuildSettings {
    int agentTypeID = 0;
    float agentRadius = 0.5f;    // metres, > 0; the mesh keeps this far from walls
    float agentHeight = 2.0f;    // metres, > 0; the clearance a surface needs
    float agentClimb = 0.4f;     // metres, >= 0; the highest step walked up
    float agentSlope = 45.0f;    // degrees, [0, 89]; the steepest walkable surface
    float cellSize = 0.2f;       // metres, [0.01, agentRadius]; horizontal voxel size
    float cellHeight = 0.1f;     // metres, >= 0.01; vertical voxel size
    int tileSize = 64;           // cells per tile side, [16, 256]
    float minRegionArea = 2.0f;  // square metres; smaller isolated patches are dropped

    // True when every value is finite and inside its limits.
    bool IsValid() const;
};

}  // namespace engine
