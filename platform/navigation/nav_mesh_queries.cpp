// The world's queries over its meshes: nearest point, path, closest edge, ray cast and
// random point.
#include <DetourNode.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/core/random.h"
#include "platform/navigation/nav_mesh_state.h"
#include "platform/navigation/nav_mesh_world.h"

namespace engine {
namespace {

using detail::FromArray;
using detail::MeshPoint;
using detail::NavSurface;
using detail::SearchSpace;
using detail::ToArray;

// Wall and portal segments one polygon can report (its sides split by partial tile links).
constexpr int kMaxPolygonSegments = 64;
// Below this horizontal distance a point counts as lying on the edge itself.
constexpr float kOnEdge = 1e-4f;

// The cap is the largest float below 1, so a value of exactly 1 stays inside Detour's range.
float DetourRandom() {
    // Detour wants [0, 1); the engine's generator includes 1.
    return std::min(Random::Value(), 0.99999994f);
}

// Squared horizontal distance from p to segment ab; t receives the nearest point's parameter.
float SegmentDistanceSquared2D(const Vector3& p, const Vector3& a, const Vector3& b, float& t) {
    // Height is left out throughout. For a = (0, 0), b = (10, 0) and p = (4, 3) in x and z, t is
    // 40 / 100 = 0.4 and the result is 9.
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSquared = dx * dx + dz * dz;
    // A segment without horizontal length would divide by zero, so its nearest point is a.
    t = lengthSquared > 0.0f
            ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSquared, 0.0f, 1.0f)
            : 0.0f;
    const float qx = a.x + t * dx - p.x;
    const float qz = a.z + t * dz - p.z;
    return qx * qx + qz * qz;
}

// The average of the corners lies inside a convex polygon, which is enough to tell InwardNormal
// the inner side. The lookup does not validate ref, so it must come from the current mesh.
Vector3 PolygonCentroid(const dtNavMesh& mesh, dtPolyRef ref) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    Vector3 sum;
    for (int i = 0; i < poly->vertCount; ++i) {
        sum += FromArray(&tile->verts[poly->verts[i] * 3]);
    }
    return sum / static_cast<float>(std::max<int>(1, poly->vertCount));
}

// The horizontal unit normal of segment ab on the side of `inside`; never NaN.
Vector3 InwardNormal(const Vector3& a, const Vector3& b, const Vector3& inside) {
    // A quarter turn of the edge direction gives a perpendicular, but its side depends on the
    // order of a and b.
    Vector3 normal(-(b.z - a.z), 0.0f, b.x - a.x);
    normal = normal.normalized();
    // An edge too short to have a direction uses the direction from a to the inside point instead.
    if (normal == Vector3::zero()) {
        normal = Vector3(inside.x - a.x, 0.0f, inside.z - a.z).normalized();
    }
    // For a = (0, 0), b = (10, 0) and inside = (5, -2) in x and z, the first normal is (0, 1). The
    // dot product is -2, so it flips to (0, -1).
    if (normal.x * (inside.x - a.x) + normal.z * (inside.z - a.z) < 0.0f) {
        normal = -normal;
    }
    // Reached with zero only when the inside point also gives no horizontal direction from a.
    return normal == Vector3::zero() ? Vector3::forward() : normal;
}

// Polygon 0 means no wall was found, and the infinite distance lets the first measured wall win.
struct EdgeFound {
    dtPolyRef polygon = 0;
    Vector3 a, b;
    float t = 0.0f;
    float distanceSquared = Mathf::Infinity;
};

// Best-first search over the polygons around the start for the nearest wall segment.
EdgeFound SearchClosestWall(const NavSurface& surface, const MeshPoint& start,
                            const dtQueryFilter& filter) {
    EdgeFound best;
    auto& open = surface.open;
    auto& visited = surface.visited;
    // The standard heap functions keep the largest element on top; the reversed comparison puts
    // the nearest polygon there.
    const auto nearerFirst = [](const auto& x, const auto& y) { return x.first > y.first; };
    // These buffers belong to the surface and are reused, so two wall searches on one surface must
    // not overlap.
    open.clear();
    visited.clear();
    open.emplace_back(0.0f, start.polygon);
    visited.push_back(start.polygon);
    float segments[kMaxPolygonSegments * 6];
    dtPolyRef neighbours[kMaxPolygonSegments];
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), nearerFirst);
        const auto [reached, ref] = open.back();
        open.pop_back();
        // A queued polygon carries the squared distance to the portal it was entered through. With
        // a wall at 4 and the next portal at 9, nothing left in the queue can improve the result.
        if (reached >= best.distanceSquared) {
            break;
        }
        int count = 0;
        // Passing the neighbours array makes Detour report portals to other polygons as well as
        // walls.
        if (dtStatusFailed(surface.query->getPolyWallSegments(ref, &filter, segments, neighbours,
                                                              &count, kMaxPolygonSegments))) {
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const Vector3 a = FromArray(&segments[i * 6]);
            const Vector3 b = FromArray(&segments[i * 6 + 3]);
            float t = 0.0f;
            const float squared = SegmentDistanceSquared2D(start.position, a, b, t);
            if (squared >= best.distanceSquared) {
                continue;
            }
            // Neighbour 0 also covers a side whose neighbour the filter rejects, so the border of
            // an excluded area counts as a wall.
            if (neighbours[i] == 0) {
                best = EdgeFound{ref, a, b, t, squared};
            } else if (std::find(visited.begin(), visited.end(), neighbours[i]) == visited.end()) {
                // Marked when queued rather than when expanded, so a polygon with several portals
                // enters the heap once.
                visited.push_back(neighbours[i]);
                open.emplace_back(squared, neighbours[i]);
                std::push_heap(open.begin(), open.end(), nearerFirst);
            }
        }
    }
    return best;
}

// Squared distance from p to the box around a polygon's corners: a cheap lower bound of
// the distance to its surface.
float BoxDistanceSquared(const dtNavMesh& mesh, dtPolyRef ref, const Vector3& p) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    Vector3 low = FromArray(&tile->verts[poly->verts[0] * 3]);
    Vector3 high = low;
    for (int i = 1; i < poly->vertCount; ++i) {
        const Vector3 v = FromArray(&tile->verts[poly->verts[i] * 3]);
        low = Vector3::Min(low, v);
        high = Vector3::Max(high, v);
    }
    // Detail triangles may sit a little off the corners' heights.
    const float slack = tile->header->detailVertCount > 0 ? 1.0f : 0.0f;
    // Only the height is widened, so the box distance stays usable as a lower bound where detail
    // triangles leave the corner heights.
    low.y -= slack;
    high.y += slack;
    // Clamping p to the box gives its nearest point: zero distance inside, and 9 for a point 3
    // metres outside one face.
    return (Vector3::Max(low, Vector3::Min(p, high)) - p).sqrMagnitude();
}

// Of the given polygons, the one whose surface comes nearest the goal (0 when none), with
// that nearest point.
dtPolyRef NearestToGoal(const NavSurface& surface, const SearchSpace& space,
                        const std::vector<dtPolyRef>& polygons, const Vector3& goal,
                        Vector3& nearest) {
    // The caller's nearest point is written only when a polygon is found; otherwise it keeps its
    // value.
    dtPolyRef best = 0;
    float bestSquared = Mathf::Infinity;
    float goalArray[3];
    ToArray(goal, goalArray);
    for (const dtPolyRef ref : polygons) {
        // Skips the costlier surface query when even the box is no nearer than the best surface
        // point so far.
        if (BoxDistanceSquared(*surface.mesh, ref, goal) >= bestSquared) {
            continue;
        }
        float closest[3];
        if (dtStatusFailed(space.query->closestPointOnPoly(ref, goalArray, closest, nullptr))) {
            continue;
        }
        const float squared = (FromArray(closest) - goal).sqrMagnitude();
        if (squared < bestSquared) {
            bestSquared = squared;
            best = ref;
            nearest = FromArray(closest);
        }
    }
    return best;
}

// Of the polygons the last search reached, the one whose surface comes nearest the goal, and
// the corridor to it from the search's parent links (written into the space's polygons).
int CorridorToNearestReached(const NavSurface& surface, const SearchSpace& space,
                             const dtNavMeshQuery& searcher, const Vector3& goal,
                             Vector3& nearest) {
    // The pool still holds the nodes of the searcher's last findPath, so no other search may run
    // on that query before this.
    dtNodePool* pool = searcher.getNodePool();
    std::vector<dtPolyRef>& reached = *space.candidates;
    reached.clear();
    // Node indices start at 1; index 0 stands for no node, which is also how a start node marks
    // its missing parent.
    for (int i = 1; i <= pool->getNodeCount(); ++i) {
        const dtNode* node = pool->getNodeAtIdx(static_cast<unsigned>(i));
        if (node && node->id != 0) {
            reached.push_back(node->id);
        }
    }
    const dtPolyRef best = NearestToGoal(surface, space, reached, goal, nearest);
    dtNode* bestNode = nullptr;
    // A polygon can own more than one node. One is enough here, since its parent links lead back
    // to the start.
    if (best == 0 || pool->findNodes(best, &bestNode, 1) == 0) {
        return 0;
    }
    int length = 0;
    // Parent links run from the end to the start, so the chain is counted first and then written
    // back to front. For A, B, C the length is 3, and C goes to index 2, B to 1 and A to 0.
    for (const dtNode* n = bestNode; n; n = pool->getNodeAtIdx(n->pidx)) {
        ++length;
    }
    std::vector<dtPolyRef>& corridor = *space.polygons;
    length = std::min(length, static_cast<int>(corridor.size()));
    int index = length - 1;
    for (const dtNode* n = bestNode; n && index >= 0; n = pool->getNodeAtIdx(n->pidx)) {
        corridor[index--] = n->id;
    }
    return length;
}

// A path over the surface using the space's queries and buffers: the search of
// CalculatePath, on whichever thread owns the space.
bool SearchPath(const NavSurface& surface, const SearchSpace& space, const Vector3& from,
                const Vector3& to, int areaMask, NavMeshPath& path) {
    // Both ends are snapped to the mesh under the same area mask, and the path runs between the
    // snapped points.
    const MeshPoint start = surface.Nearest(from, surface.MappingRadius(), areaMask, space);
    const MeshPoint end = surface.Nearest(to, surface.MappingRadius(), areaMask, space);
    if (start.polygon == 0 || end.polygon == 0) {
        return false;
    }
    const dtQueryFilter& filter = space.Filter(areaMask);
    // Between unconnected regions the path can only be partial: search straight for the
    // nearest point of the start's region instead of exhausting the region first.
    Vector3 goal = end.position;
    dtPolyRef goalPolygon = end.polygon;
    // The region shortcut is used only when the mask allows every area on the surface. With
    // present areas 0b101 and mask 0b001 it is off, because excluded areas could split a region
    // and make its nearest polygon unreachable.
    const bool everyArea = (areaMask & surface.presentAreas) == surface.presentAreas;
    const int region = surface.RegionOf(start.polygon);
    const bool apart = everyArea && region >= 0 && region != surface.RegionOf(end.polygon);
    if (apart) {
        // This also replaces the goal with the nearest point in the start's region, which the
        // search can then aim for.
        goalPolygon =
            NearestToGoal(surface, space, surface.regionPolygons[region], end.position, goal);
        if (goalPolygon == 0) {
            return false;
        }
    }
    float startArray[3], endArray[3];
    ToArray(start.position, startArray);
    ToArray(goal, endArray);
    std::vector<dtPolyRef>& corridor = *space.polygons;
    int polygonCount = 0;
    // Remembers which query ran last, because the fallback below reads the reached polygons from
    // that query's node pool.
    const dtNavMeshQuery* searcher = space.quickQuery;
    dtStatus status = space.quickQuery->findPath(start.polygon, goalPolygon, startArray, endArray,
                                                 &filter, corridor.data(), &polygonCount,
                                                 static_cast<int>(corridor.size()));
    // Detour reports running out of nodes as a detail on a successful partial result, so a plain
    // failure check would miss it. The search is then repeated from scratch with the other query.
    if (dtStatusDetail(status, DT_OUT_OF_NODES)) {
        searcher = space.query;
        status = space.query->findPath(start.polygon, goalPolygon, startArray, endArray, &filter,
                                       corridor.data(), &polygonCount,
                                       static_cast<int>(corridor.size()));
    }
    if (dtStatusFailed(status) || polygonCount == 0) {
        return false;
    }
    // Detour returns its best partial corridor when it cannot arrive, so only the last polygon
    // tells whether the goal was reached.
    const bool reached = corridor[polygonCount - 1] == goalPolygon;
    // Arriving at the substitute goal of a separate region is still a partial path.
    const bool complete = reached && !apart;
    if (!reached) {
        // Detour's partial corridor ends where its own estimate was lowest. This one ends at the
        // reached surface point nearest the requested end, and moves the goal there.
        polygonCount = CorridorToNearestReached(surface, space, *searcher, end.position, goal);
        if (polygonCount == 0) {
            return false;
        }
    }
    float goalArray[3];
    ToArray(goal, goalArray);
    int cornerCount = 0;
    std::vector<float>& vertices = *space.cornerVertices;
    const int maxCorners = static_cast<int>(vertices.size() / 3);
    // Pulls the polygon corridor tight into corner points. The corridor is passed in explicitly,
    // so this query serves whichever of the two did the search.
    if (dtStatusFailed(space.query->findStraightPath(startArray, goalArray, corridor.data(),
                                                     polygonCount, vertices.data(), nullptr,
                                                     nullptr, &cornerCount, maxCorners, 0)) ||
        cornerCount == 0) {
        return false;
    }
    // The path is written only after every step has succeeded, so a failed search leaves the
    // corners and status as the caller set them.
    path.corners.resize(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) {
        path.corners[i] = FromArray(&vertices[i * 3]);
    }
    path.status = complete ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
    return true;
}

// The hit of a point search's result; false when it found nothing.
bool SampleOn(const NavSurface& surface, const MeshPoint& found, NavMeshHit& hit) {
    // A failed search leaves the hit as the caller reset it.
    if (found.polygon == 0) {
        return false;
    }
    hit.position = found.position;
    hit.distance = found.distance;
    hit.mask = surface.AreaFlag(found.polygon);
    hit.hit = true;
    return true;
}

}  // namespace

bool NavMeshWorld::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                                  int areaMask, int agentTypeID) const {
    hit = NavMeshHit{};
    const NavSurface* surface = QuerySurface(agentTypeID);
    return surface && SampleOn(*surface, surface->Nearest(point, maxDistance, areaMask), hit);
}

// The special members are defined where ContextSpaces is a complete type, which creating and
// destroying it requires.
NavMeshQueryContext::NavMeshQueryContext() : spaces_(std::make_unique<detail::ContextSpaces>()) {}
NavMeshQueryContext::~NavMeshQueryContext() = default;
NavMeshQueryContext::NavMeshQueryContext(NavMeshQueryContext&&) noexcept = default;
NavMeshQueryContext& NavMeshQueryContext::operator=(NavMeshQueryContext&&) noexcept = default;

const SearchSpace* NavMeshQueryContext::SpaceFor(const NavSurface& surface, uint64_t meshVersion) {
    detail::ContextSpaces& c = *spaces_;
    // Spaces are found by surface address, which means nothing once the meshes have changed. Both
    // lists are cleared together because they are matched by index.
    if (c.meshVersion != meshVersion) {
        c.owned.clear();
        c.spaces.clear();
        c.meshVersion = meshVersion;
    }
    for (size_t i = 0; i < c.owned.size(); ++i) {
        if (c.owned[i].first == &surface) {
            return &c.spaces[i];
        }
    }
    auto owned = std::make_unique<detail::OwnedSearchSpace>();
    // Nothing is stored on failure, so a later call tries again.
    if (!surface.MakeSpace(*owned)) {
        return nullptr;
    }
    c.spaces.push_back(owned->Space());
    c.owned.emplace_back(&surface, std::move(owned));
    // Use the pointer before the next SpaceFor call on this context, which may clear the list or
    // add to it.
    return &c.spaces.back();
}

bool NavMeshWorld::CalculatePath(const Vector3& from, const Vector3& to, int areaMask,
                                 NavMeshPath& path, int agentTypeID) const {
    // Cleared before any check, so a failed call does not leave the previous route behind.
    path.ClearCorners();
    const NavSurface* surface = QuerySurface(agentTypeID);
    return surface && SearchPath(*surface, surface->MainSpace(), from, to, areaMask, path);
}

bool NavMeshWorld::CalculatePath(const Vector3& from, const Vector3& to, int areaMask,
                                 NavMeshPath& path, int agentTypeID,
                                 NavMeshQueryContext& context) const {
    path.ClearCorners();
    // While a bake is pending this overload finds no path. Its search buffers come from the
    // context, so each thread needs a context of its own.
    const NavSurface* surface = bakePending_ ? nullptr : state_->Find(agentTypeID);
    const SearchSpace* space = surface ? context.SpaceFor(*surface, meshVersion_) : nullptr;
    return space && SearchPath(*surface, *space, from, to, areaMask, path);
}

bool NavMeshWorld::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                                  int areaMask, int agentTypeID,
                                  NavMeshQueryContext& context) const {
    hit = NavMeshHit{};
    // As with the path overload, a pending bake makes the query fail and leaves the hit reset.
    const NavSurface* surface = bakePending_ ? nullptr : state_->Find(agentTypeID);
    const SearchSpace* space = surface ? context.SpaceFor(*surface, meshVersion_) : nullptr;
    if (!space) {
        return false;
    }
    return SampleOn(*surface, surface->Nearest(point, maxDistance, areaMask, *space), hit);
}

bool NavMeshWorld::FindClosestEdge(const Vector3& point, NavMeshHit& hit, int areaMask,
                                   int agentTypeID) const {
    hit = NavMeshHit{};
    const NavSurface* surface = QuerySurface(agentTypeID);
    if (!surface) {
        return false;
    }
    // Distances are measured from this snapped point, not from the point passed in.
    const MeshPoint start = surface->Nearest(point, surface->MappingRadius(), areaMask);
    if (start.polygon == 0) {
        return false;
    }
    const EdgeFound edge = SearchClosestWall(*surface, start, surface->Filter(areaMask));
    if (edge.polygon == 0) {
        return false;
    }
    // The height is interpolated along the edge, although the nearest point was chosen by
    // horizontal distance alone.
    hit.position = edge.a + (edge.b - edge.a) * edge.t;
    hit.distance = std::sqrt(edge.distanceSquared);
    hit.normal = InwardNormal(edge.a, edge.b, PolygonCentroid(*surface->mesh, edge.polygon));
    // Off a side's interior (at a corner) the way back to the point is the inward direction.
    if (hit.distance > kOnEdge && (edge.t <= 0.0f || edge.t >= 1.0f)) {
        // With the corner at (0, 0) and the start at (3, 4) in x and z, the distance is 5 and the
        // direction (0.6, 0.8).
        const Vector3 direction =
            Vector3(start.position.x - hit.position.x, 0.0f, start.position.z - hit.position.z)
                .normalized();
        // The direction replaces the edge normal only when both point to the same side, so the
        // result keeps facing inward.
        if (Vector3::Dot(direction, hit.normal) > 0.0f) {
            hit.normal = direction;
        }
    }
    hit.mask = surface->AreaFlag(edge.polygon);
    hit.hit = true;
    return true;
}

bool NavMeshWorld::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit,
                           int areaMask, int agentTypeID) const {
    hit = NavMeshHit{};
    const NavSurface* surface = QuerySurface(agentTypeID);
    if (!surface || !target.IsFinite()) {
        // Without a usable start or target the ray counts as blocked, but hit.hit stays false,
        // which tells this apart from a real wall.
        return true;
    }
    const MeshPoint start = surface->Nearest(source, surface->MappingRadius(), areaMask);
    if (start.polygon == 0) {
        return true;
    }
    float startArray[3], endArray[3];
    ToArray(start.position, startArray);
    ToArray(target, endArray);
    dtRaycastHit ray{};
    // Detour writes the crossed polygons into the surface's shared buffer, so this must not
    // overlap another query using it.
    ray.path = surface->polygons.data();
    ray.maxPath = static_cast<int>(surface->polygons.size());
    if (dtStatusFailed(surface->query->raycast(start.polygon, startArray, endArray,
                                               &surface->Filter(areaMask), 0, &ray))) {
        return true;
    }
    // If no polygon was recorded, the ray is taken to end where it began.
    const dtPolyRef last = ray.pathCount > 0 ? ray.path[ray.pathCount - 1] : start.polygon;
    // Detour leaves t at FLT_MAX when the ray meets no wall. Otherwise t is the fraction
    // travelled: 0.4 of a 10 metre ray stops at 4 metres.
    const bool blocked = ray.t != FLT_MAX;
    const float t = blocked ? ray.t : 1.0f;
    Vector3 position = start.position + (target - start.position) * t;
    // The straight line between the ends can leave the ground, so the height is taken from the
    // last polygon.
    position.y = surface->HeightAt(last, position);
    hit.position = position;
    hit.distance =
        Vector3(position.x - start.position.x, 0.0f, position.z - start.position.z).magnitude();
    hit.mask = surface->AreaFlag(last);
    hit.hit = blocked;
    if (blocked) {
        const Vector3 direction =
            Vector3(target.x - start.position.x, 0.0f, target.z - start.position.z).normalized();
        Vector3 normal = Vector3(ray.hitNormal[0], 0.0f, ray.hitNormal[2]).normalized();
        // Without a usable wall normal, the hit faces straight back along the ray.
        if (normal == Vector3::zero()) {
            normal = -direction;
        }
        // Turns the normal against the ray: direction (1, 0) with normal (0.8, 0.6) gives a dot
        // product of 0.8, so it becomes (-0.8, -0.6).
        hit.normal = Vector3::Dot(normal, direction) > 0.0f ? -normal : normal;
    }
    return blocked;
}

bool NavMeshWorld::RandomPoint(NavMeshHit& hit, int areaMask, int agentTypeID) const {
    hit = NavMeshHit{};
    const NavSurface* surface = QuerySurface(agentTypeID);
    if (!surface) {
        return false;
    }
    dtPolyRef ref = 0;
    float point[3];
    // The filter limits the choice to allowed areas, and DetourRandom ties the draw to the
    // engine's generator.
    if (dtStatusFailed(surface->query->findRandomPoint(&surface->Filter(areaMask), DetourRandom,
                                                       &ref, point)) ||
        ref == 0) {
        return false;
    }
    hit.position = FromArray(point);
    // There is no query point to measure from, so the distance is zero.
    hit.distance = 0.0f;
    hit.mask = surface->AreaFlag(ref);
    hit.hit = true;
    return true;
}

}  // namespace engine
