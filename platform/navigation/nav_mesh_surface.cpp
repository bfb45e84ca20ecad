// The low-level mesh point queries shared by the world's queries and the agents.
#include <algorithm>
#include <cmath>

#include "platform/navigation/nav_mesh_state.h"

namespace engine::detail {
namespace {

// Largest search box half-size, metres: an unbounded radius still searches a finite box.
constexpr float kLargestSearch = 1.0e5f;
// Polygons visited by one surface move.
constexpr int kMaxMoveVisited = 64;

// Gathers what a Detour box query finds into the caller's vector, which has to outlive the object
// because only a reference is kept. Since the vector grows as needed, Nearest has no limit on the
// polygons it can consider.
class CollectPolygons : public dtPolyQuery {
  public:
    explicit CollectPolygons(std::vector<dtPolyRef>& out) : out_(out) {}
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        // Detour may call process several times in one query, so each batch is appended. Nearest
        // clears the vector beforehand.
        out_.insert(out_.end(), refs, refs + count);
    }

  private:
    std::vector<dtPolyRef>& out_;
};

// The point of triangle abc nearest to p (Ericson, Real-Time Collision Detection 5.1.5).
Vector3 ClosestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    // Each early return handles one region of the triangle: here p lies behind a along both edges,
    // so the corner itself is nearest.
    if (d1 <= 0.0f && d2 <= 0.0f) {
        return a;
    }
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        return b;
    }
    // A vc of zero or less puts p on the outer side of edge ab. With a (0,0,0), b (2,0,0), c
    // (0,0,2) and p (0.5,0,-1), d1 is 1, d3 is -3 and vc is -8, so the result lies 1/4 along ab,
    // at (0.5,0,0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        return a + ab * (d1 / (d1 - d3));
    }
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) {
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        return a + ac * (d2 / (d2 - d6));
    }
    const float va = d3 * d6 - d5 * d4;
    // The two differences are p's progress along bc measured from b and from c. They add up to the
    // squared length of bc, so the quotient is the fraction of the way from b to c.
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Here p projects inside the triangle, and va, vb and vc are the unscaled weights of a, b and
    // c. In the triangle above, p (0.5,1,0.5) gives 8, 4 and 4, hence weights 0.5, 0.25 and 0.25
    // and the point (0.5,0,0.5).
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// Nearest point on a polygon's detail surface, by squared 3D distance.
Vector3 ClosestOnPolygonSurface(const dtMeshTile& tile, const dtPoly& poly, const Vector3& p,
                                float& bestSquared) {
    // The detail mesh is found by the polygon's position in the tile's array, so poly must refer
    // into tile.polys and never to a copy. Off-mesh connections have no detail mesh, which is why
    // Nearest tests the polygon type first.
    const dtPolyDetail& detail = tile.detailMeshes[&poly - tile.polys];
    Vector3 best = p;
    // A polygon without detail triangles keeps this infinity, so the caller's comparison cannot
    // pick it.
    bestSquared = Mathf::Infinity;
    for (int j = 0; j < detail.triCount; ++j) {
        const unsigned char* t = &tile.detailTris[(detail.triBase + j) * 4];
        Vector3 v[3];
        for (int k = 0; k < 3; ++k) {
            // Indices below vertCount name the polygon's own corners, and higher ones count on
            // into its detail vertices. In a polygon of 4 corners, index 5 is detail vertex
            // vertBase + 1.
            const float* source =
                t[k] < poly.vertCount
                    ? &tile.verts[poly.verts[t[k]] * 3]
                    : &tile.detailVerts[(detail.vertBase + (t[k] - poly.vertCount)) * 3];
            v[k] = FromArray(source);
        }
        const Vector3 candidate = ClosestOnTriangle(p, v[0], v[1], v[2]);
        const float squared = (candidate - p).sqrMagnitude();
        if (squared < bestSquared) {
            bestSquared = squared;
            best = candidate;
        }
    }
    return best;
}

// Squared distance from p to the box around a polygon's detail triangles: no point of the
// surface is nearer. The box is widened a millimetre so that the rounding of a computed
// nearest point never takes it below this bound.
float SurfaceBoxDistanceSquared(const dtMeshTile& tile, const dtPoly& poly, const Vector3& p) {
    constexpr float kRoundingSlack = 1e-3f;  // metres
    Vector3 low = FromArray(&tile.verts[poly.verts[0] * 3]);
    Vector3 high = low;
    for (int i = 1; i < poly.vertCount; ++i) {
        const Vector3 v = FromArray(&tile.verts[poly.verts[i] * 3]);
        low = Vector3::Min(low, v);
        high = Vector3::Max(high, v);
    }
    const dtPolyDetail& detail = tile.detailMeshes[&poly - tile.polys];
    // Detail vertices can lie above or below the corners. Without them the box could be too small,
    // its distance too large, and Nearest would skip a polygon that is really nearer.
    for (unsigned i = 0; i < detail.vertCount; ++i) {
        const Vector3 v = FromArray(&tile.detailVerts[(detail.vertBase + i) * 3]);
        low = Vector3::Min(low, v);
        high = Vector3::Max(high, v);
    }
    const Vector3 slack = Vector3::one() * kRoundingSlack;
    low -= slack;
    high += slack;
    // Clamping p into the box gives the box point nearest to it, so the result is 0 for a p
    // inside.
    return (Vector3::Max(low, Vector3::Min(p, high)) - p).sqrMagnitude();
}

}  // namespace

// Returns the space's single filter, rewritten in place: a mask holds only until the next call on
// the same space.
dtQueryFilter& SearchSpace::Filter(int areaMask) const {
    // Detour keeps polygon flags in 16 bits, so higher mask bits are dropped. A mask of -1 becomes
    // 0xFFFF and admits every area, while 0 admits none.
    filter->setIncludeFlags(static_cast<unsigned short>(areaMask & NavMeshAreas::kAllAreas));
    filter->setExcludeFlags(0);
    return *filter;
}

dtQueryFilter& NavSurface::Filter(int areaMask) const {
    return MainSpace().Filter(areaMask);
}

// The returned pointers refer to members of this surface, so the space must not outlive it. The
// values must stay in the order of SearchSpace's fields.
SearchSpace NavSurface::MainSpace() const {
    return {query.get(), quickQuery.get(), &polygons, &cornerVertices, &candidates, &filter_};
}

bool NavSurface::MakeSpace(OwnedSearchSpace& owned) const {
    if (owned.mesh == mesh.get() && owned.query) {
        return true;
    }
    // Cleared first and set again only after both queries are ready, so a failed attempt is never
    // taken for a finished space and the next call tries again.
    owned.mesh = nullptr;
    owned.query.reset(dtAllocNavMeshQuery());
    owned.quickQuery.reset(dtAllocNavMeshQuery());
    if (!mesh || !owned.query ||
        dtStatusFailed(owned.query->init(mesh.get(), NavMeshWorld::kMaxSearchNodes)) ||
        !owned.quickQuery ||
        dtStatusFailed(owned.quickQuery->init(mesh.get(), NavMeshWorld::kQuickSearchNodes))) {
        owned.query.reset();
        owned.quickQuery.reset();
        return false;
    }
    // The first two buffers take the size of the surface's own. For candidates capacity is enough,
    // because Nearest clears it and appends.
    owned.polygons.resize(polygons.size());
    owned.cornerVertices.resize(cornerVertices.size());
    owned.candidates.reserve(candidates.capacity());
    owned.mesh = mesh.get();
    return true;
}

MeshPoint NavSurface::Nearest(const Vector3& point, float radius, int areaMask) const {
    return Nearest(point, radius, areaMask, MainSpace());
}

// Works in two stages: a box query collects candidate polygons, then the exact distance to each
// one's detail surface is compared. The space must have been set up for this surface's mesh, since
// the refs it finds are looked up in that mesh.
MeshPoint NavSurface::Nearest(const Vector3& point, float radius, int areaMask,
                              const SearchSpace& space) const {
    MeshPoint best;
    if (!space.query || !point.IsFinite() || std::isnan(radius) || radius < 0.0f) {
        return best;
    }
    // Only the part of the search box over the mesh can hold polygons.
    const float reach = std::min(radius, kLargestSearch);
    // With bounds of 0 to 50 in x, a point at 60 and a radius of 5 give low 55 and high 50, so
    // nothing is in reach. A radius of 15 gives 45 to 50: centre 47.5, half-size 2.5.
    const Vector3 low = Vector3::Max(point - Vector3::one() * reach, bounds.min());
    const Vector3 high = Vector3::Min(point + Vector3::one() * reach, bounds.max());
    if (low.x > high.x || low.y > high.y || low.z > high.z) {
        return best;
    }
    const Vector3 middle = (low + high) * 0.5f;
    const Vector3 half = (high - low) * 0.5f;
    const float center[3] = {middle.x, middle.y, middle.z};
    const float halfExtents[3] = {half.x, half.y, half.z};
    std::vector<dtPolyRef>& found = *space.candidates;
    found.clear();
    CollectPolygons collect(found);
    space.query->queryPolygons(center, halfExtents, &space.Filter(areaMask), &collect);
    float bestSquared = Mathf::Infinity;
    for (dtPolyRef ref : found) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // The unchecked lookup is enough because the refs were just returned by a query on this
        // mesh.
        mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        // A polygon whose box is no nearer than the best point cannot replace it.
        if (poly->getType() != DT_POLYTYPE_GROUND ||
            SurfaceBoxDistanceSquared(*tile, *poly, point) >= bestSquared) {
            continue;
        }
        float squared = 0.0f;
        const Vector3 candidate = ClosestOnPolygonSurface(*tile, *poly, point, squared);
        if (squared < bestSquared) {
            bestSquared = squared;
            best.polygon = ref;
            best.position = candidate;
        }
    }
    // The box reaches further than the sphere at its corners: with radius 1, a point offset by 0.8
    // in both x and z is inside the box, but its squared distance of 1.28 exceeds 1.
    if (best.polygon == 0 || bestSquared > radius * radius) {
        return MeshPoint{};
    }
    best.distance = std::sqrt(bestSquared);
    return best;
}

// Detour's surface move stops or slides at edges the filter does not let it cross, so the result
// may fall short of target. On failure the starting point comes back unchanged, its distance
// included.
MeshPoint NavSurface::MoveAlong(const MeshPoint& from, const Vector3& target, int areaMask) const {
    if (!query || from.polygon == 0 || !target.IsFinite() || !mesh->isValidPolyRef(from.polygon)) {
        return from;
    }
    float start[3], end[3], result[3];
    ToArray(from.position, start);
    ToArray(target, end);
    dtPolyRef visited[kMaxMoveVisited];
    int visitedCount = 0;
    const dtStatus status =
        query->moveAlongSurface(from.polygon, start, end, &Filter(areaMask), result, visited,
                                &visitedCount, kMaxMoveVisited);
    if (dtStatusFailed(status) || visitedCount == 0) {
        return from;
    }
    MeshPoint moved;
    // The visited polygons run from the start to where the move ended, so the last one holds the
    // result.
    moved.polygon = visited[visitedCount - 1];
    moved.position = FromArray(result);
    // Detour does not project the moved point onto the surface height, so y is set here, once the
    // polygon is known.
    moved.position.y = HeightAt(moved.polygon, moved.position);
    moved.distance = 0.0f;
    return moved;
}

// Tries the detail surface first, then the polygon's closest point, and keeps the point's own
// height if both fail. The query must exist, as it is not checked here.
float NavSurface::HeightAt(dtPolyRef polygon, const Vector3& point) const {
    float position[3];
    ToArray(point, position);
    float height = point.y;
    if (dtStatusSucceed(query->getPolyHeight(polygon, position, &height))) {
        return height;
    }
    float closest[3];
    if (dtStatusSucceed(query->closestPointOnPoly(polygon, position, closest, nullptr))) {
        return closest[1];
    }
    return point.y;
}

// Flood-fills the links between polygons, giving each unlabelled polygon found by the outer loops
// a new region. The mesh must exist, and earlier labels are discarded.
void NavSurface::LabelRegions() {
    const dtNavMesh& navMesh = *mesh;
    regionOf_.assign(static_cast<size_t>(navMesh.getMaxTiles()), {});
    regionPolygons.clear();
    presentAreas = 0;
    // Every tile gets its -1 labels before any filling starts, because a fill follows links into
    // tiles the loop below has not reached yet.
    for (int i = 0; i < navMesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = navMesh.getTile(i);
        if (tile && tile->header) {
            regionOf_[i].assign(static_cast<size_t>(tile->header->polyCount), -1);
        }
    }
    std::vector<dtPolyRef> pending;
    for (int i = 0; i < navMesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = navMesh.getTile(i);
        if (!tile || !tile->header) {
            continue;
        }
        const dtPolyRef base = navMesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            // Must come before the skip below, or the flags of polygons labelled by an earlier
            // fill would be missed.
            presentAreas |= tile->polys[p].flags;
            if (regionOf_[i][p] >= 0) {
                continue;
            }
            // A region's number is its index in regionPolygons, so the entry is added together
            // with the number.
            const int region = static_cast<int>(regionPolygons.size());
            regionPolygons.emplace_back();
            regionOf_[i][p] = region;
            pending.assign(1, base | static_cast<dtPolyRef>(p));
            while (!pending.empty()) {
                const dtPolyRef ref = pending.back();
                pending.pop_back();
                regionPolygons[region].push_back(ref);
                const dtMeshTile* at = nullptr;
                const dtPoly* poly = nullptr;
                navMesh.getTileAndPolyByRefUnsafe(ref, &at, &poly);
                for (unsigned l = poly->firstLink; l != DT_NULL_LINK; l = at->links[l].next) {
                    const dtPolyRef next = at->links[l].ref;
                    int& label =
                        regionOf_[navMesh.decodePolyIdTile(next)][navMesh.decodePolyIdPoly(next)];
                    // Labelling at the moment of pushing, not of popping, keeps a polygon with
                    // several labelled neighbours from being queued twice.
                    if (label < 0) {
                        label = region;
                        pending.push_back(next);
                    }
                }
            }
        }
    }
}

// Gives -1 for indices outside the label tables, which includes every polygon before LabelRegions
// has run. The ref should come from the current mesh, as only its tile and polygon indices are
// used.
int NavSurface::RegionOf(dtPolyRef polygon) const {
    const unsigned tile = mesh->decodePolyIdTile(polygon);
    const unsigned index = mesh->decodePolyIdPoly(polygon);
    if (tile >= regionOf_.size() || index >= regionOf_[tile].size()) {
        return -1;
    }
    return regionOf_[tile][index];
}

// Uses the checked lookup, so a ref the mesh does not recognise gives 0. A polygon of area 3 gives
// 8.
int NavSurface::AreaFlag(dtPolyRef polygon) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!mesh || dtStatusFailed(mesh->getTileAndPolyByRef(polygon, &tile, &poly))) {
        return 0;
    }
    return poly->flags;
}

}  // namespace engine::detail
