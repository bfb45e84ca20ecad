/*
 * Flattens the ground polygons of a Detour mesh into plain arrays for drawing, and a path into
 * line segments. The mesh arrays are built on the first request for an agent type and kept with
 * its surface, so later requests return the same data without walking the tiles again.
 */
#include "platform/navigation/nav_mesh_debug.h"

#include <memory>

#include "platform/navigation/nav_mesh_state.h"
#include "platform/navigation/nav_mesh_world.h"

namespace engine {

using detail::FromArray;
using detail::NavSurface;

namespace {

NavMeshDebugData BuildDebugData(const dtNavMesh& mesh) {
    NavMeshDebugData data;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // A tile slot that holds no data has no header, so it must be skipped before polyCount is
        // read.
        if (!tile || !tile->header) {
            continue;
        }
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Off-mesh connections are polygons too, but they have no surface triangles.
            if (poly.getType() != DT_POLYTYPE_GROUND) {
                continue;
            }
            const dtPolyDetail& detail = tile->detailMeshes[p];
            for (int j = 0; j < detail.triCount; ++j) {
                const unsigned char* t = &tile->detailTris[(detail.triBase + j) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below vertCount name the polygon's own corners, higher ones its
                    // extra detail vertices. With 4 corners, index 6 reads detail vertex vertBase
                    // + 2.
                    const float* v =
                        t[k] < poly.vertCount
                            ? &tile->verts[poly.verts[t[k]] * 3]
                            : &tile->detailVerts[(detail.vertBase + (t[k] - poly.vertCount)) * 3];
                    // Vertices are not shared between triangles, so the next index is simply the
                    // current vertex count.
                    data.triangles.push_back(static_cast<uint32_t>(data.vertices.size()));
                    data.vertices.push_back(FromArray(v));
                }
                data.triangleAreas.push_back(poly.getArea());
            }
            for (int e = 0; e < poly.vertCount; ++e) {
                const Vector3 a = FromArray(&tile->verts[poly.verts[e] * 3]);
                const Vector3 b = FromArray(&tile->verts[poly.verts[(e + 1) % poly.vertCount] * 3]);
                data.polygonEdges.insert(data.polygonEdges.end(), {a, b});
                // A neighbour in the same tile is stored directly in neis. A side on a tile border
                // counts as connected only when one of the polygon's links uses it.
                bool connected = poly.neis[e] != 0 && !(poly.neis[e] & DT_EXT_LINK);
                for (unsigned l = poly.firstLink; !connected && l != DT_NULL_LINK;
                     l = tile->links[l].next) {
                    connected = tile->links[l].edge == e;
                }
                if (!connected) {
                    data.boundaryEdges.insert(data.boundaryEdges.end(), {a, b});
                }
            }
        }
    }
    return data;
}

}  // namespace

const NavMeshDebugData& NavMeshWorld::DebugData(int agentTypeID) const {
    static const NavMeshDebugData kEmpty;
    NavSurface* surface = state_->Find(agentTypeID);
    if (!surface) {
        return kEmpty;
    }
    if (!surface->debugData) {
        surface->debugData = std::make_unique<NavMeshDebugData>(BuildDebugData(*surface->mesh));
    }
    return *surface->debugData;
}

std::vector<Vector3> PathDebugLines(const NavMeshPath& path) {
    std::vector<Vector3> lines;
    // Starting at 1 gives no lines for zero or one corner; three corners give four points.
    for (size_t i = 1; i < path.corners.size(); ++i) {
        lines.push_back(path.corners[i - 1]);
        lines.push_back(path.corners[i]);
    }
    return lines;
}

}  // namespace engine
