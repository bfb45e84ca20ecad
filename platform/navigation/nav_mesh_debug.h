#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/math.h"
#include "platform/navigation/nav_mesh_types.h"

namespace engine {

// What the debug overlay draws of a navigation mesh: its surface as triangles (with each
// triangle's area for colouring) and the outlines of its polygons as line segments.
struct NavMeshDebugData {
    std::vector<Vector3> vertices;       // world metres
    std::vector<uint32_t> triangles;     // indices into vertices, in threes
    std::vector<uint8_t> triangleAreas;  // one per triangle, 0..15
    std::vector<Vector3> polygonEdges;   // pairs of points: every polygon side
    std::vector<Vector3> boundaryEdges;  // pairs of points: sides without a neighbour
};

// A path's corners as line segments (pairs of points) for the overlay.
std::vector<Vector3> PathDebugLines(const NavMeshPath& path);

}  // namespace engine
