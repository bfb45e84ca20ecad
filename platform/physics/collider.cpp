/*
 * Builds the Bullet shape of each kind of collider and answers geometric questions about it.
 * Setters check a value, store it and call ShapeChanged, which syncs the collider if it is in a
 * world; KeyOf and BuildShape turn the fields and the absolute scale into a shape. The bounds and
 * closest point queries work from the fields and the current transform through ShapeFrame, so they
 * also work outside a world. The scale rules therefore appear both in BuildShape and in the
 * queries, and have to change together.
 */
#include "platform/physics/collider.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene_file.h"
#include "platform/core/transform.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace engine {
namespace detail {
namespace {

Vector3 Multiply(const Vector3& a, const Vector3& b) {
    return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
}

float MaxComponent(const Vector3& v) {
    return std::max({v.x, v.y, v.z});
}

// A capsule's axis as a unit vector in local space.
Vector3 AxisVector(int direction) {
    return direction == 0 ? Vector3::right() : direction == 2 ? Vector3::forward() : Vector3::up();
}

// World geometry of a capsule: end points of the inner segment and the radius.
struct CapsuleGeometry {
    // The two points coincide when the capsule is too short for a straight part, which makes it a
    // sphere.
    Vector3 a, b;
    float radius;
};

}  // namespace

// The frame Bullet places a collider's shape in: its centre and the transform's rotation.
struct ShapeFrame {
    Vector3 origin;
    Quaternion rotation;
    Vector3 scale;  // absolute lossy scale

    // A character controller stays upright however its transform is turned, so it gets no rotation
    // here. This agrees with ControllerMove, which sweeps its capsule with an identity rotation.
    explicit ShapeFrame(const Collider& collider)
        : origin(collider.transform().TransformPoint(collider.center)),
          rotation(dynamic_cast<const CharacterController*>(&collider)
                       ? Quaternion::identity()
                       : collider.transform().rotation()),
          scale(AbsoluteScale(collider.transform())) {}
    // A local (unscaled) point relative to the collider's centre, to world.
    Vector3 ToWorld(const Vector3& local) const {
        // The scale belongs to the collider's own axes, so it has to be applied before the
        // rotation.
        return origin + rotation * Multiply(scale, local);
    }
    // Undoes only the position and rotation, so the result is still in world-sized units and this
    // is not the inverse of ToWorld. At scale 2 the local point (1, 0, 0) goes out as 2 units from
    // the origin and comes back as (2, 0, 0). Callers must compare it with scaled extents.
    Vector3 ToLocal(const Vector3& world) const {
        return Quaternion::Inverse(rotation) * (world - origin);
    }
};

namespace {

// The height stretches with the scale along the axis, the radius with the larger of the two scales
// across it. Radius 0.5 and height 2 along y at scale (1, 2, 1) give r = 0.5 and half = 2 * 2 *
// 0.5 - 0.5 = 1.5, a capsule 4 units tall in all.
CapsuleGeometry CapsuleOf(const Collider& collider, float radius, float height, int direction) {
    const ShapeFrame frame(collider);
    const Vector3 s = frame.scale;
    const float axisScale = direction == 0 ? s.x : direction == 2 ? s.z : s.y;
    const float sideScale = direction == 0   ? std::max(s.y, s.z)
                            : direction == 2 ? std::max(s.x, s.y)
                                             : std::max(s.x, s.z);
    const float r = radius * sideScale;
    // A height below two radii would make the segment negative; clamping it to zero leaves a
    // sphere of radius r.
    const float half = std::max(0.0f, height * axisScale * 0.5f - r);
    const Vector3 axis = frame.rotation * AxisVector(direction);
    return {frame.origin - axis * half, frame.origin + axis * half, r};
}

// Lets controllers and capsule colliders share the same capsule code. For any other collider it
// returns false and leaves the outputs as they were, so it can serve as a branch condition.
bool CapsuleParameters(const Collider& collider, float& radius, float& height, int& direction) {
    if (const auto* controller = dynamic_cast<const CharacterController*>(&collider)) {
        radius = controller->radius;
        height = controller->height;
        direction = 1;
        return true;
    }
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        radius = capsule->radius;
        height = capsule->height;
        direction = capsule->direction;
        return true;
    }
    return false;
}

Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float lengthSquared = ab.sqrMagnitude();
    // Both ends coincide, as in a capsule that is really a sphere; dividing by the length below
    // would be a division by zero.
    if (lengthSquared <= 0.0f) {
        return a;
    }
    // The clamp keeps the result between the ends. With a = (0, 0, 0), b = (4, 0, 0) and p = (6,
    // 1, 0), t is 24 / 16 = 1.5, becomes 1 and gives b.
    const float t = std::clamp(Vector3::Dot(p - a, ab) / lengthSquared, 0.0f, 1.0f);
    return a + ab * t;
}

// Closest point to p on triangle abc (Ericson, Real-Time Collision Detection 5.1.5).
Vector3 ClosestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    // The corners and edges are tested before the face, and each test relies on the dot products
    // computed so far. Here p lies behind corner a along both edges.
    if (d1 <= 0 && d2 <= 0)
        return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // A value of zero or less means p projects onto or beyond edge ab. With a = (0, 0, 0), b = (4,
    // 0, 0), c = (0, 4, 0) and p = (1, -1, 0), d1 = 4, d3 = -12 and vc = -64, so the result is a +
    // ab * 4 / 16 = (1, 0, 0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Every corner and edge is ruled out by now, so p projects inside the face. Dividing by the
    // sum turns the three values into weights that add up to 1.
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

void AppendBox(const Vector3& centre, const Vector3& half, std::vector<Vector3>& vertices,
               std::vector<uint32_t>& indices) {
    const auto base = static_cast<uint32_t>(vertices.size());
    // Each bit of i picks the side on one axis: bit 0 is x, bit 1 is y and bit 2 is z. Corner 5 is
    // thus (+x, -y, +z), and the face table below depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        vertices.push_back(centre + Vector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                            i & 4 ? half.z : -half.z));
    }
    // Outward faces: cross(b - a, c - a) points away from the centre.
    static const uint32_t faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    for (uint32_t index : faces) {
        indices.push_back(base + index);
    }
}

void AppendMesh(const Mesh& mesh, const Vector3& offset, std::vector<Vector3>& vertices,
                std::vector<uint32_t>& indices) {
    // The output may already hold other geometry, so new indices start at its current vertex
    // count.
    const auto base = static_cast<uint32_t>(vertices.size());
    for (const Vector3& v : mesh.vertices) {
        vertices.push_back(v + offset);
    }
    // One or two indices left over at the end are ignored, and a triangle that names a vertex the
    // mesh lacks is dropped. The vertices are all kept, so the remaining indices stay correct.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const uint32_t a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
        if (a < mesh.vertices.size() && b < mesh.vertices.size() && c < mesh.vertices.size()) {
            indices.insert(indices.end(), {base + a, base + b, base + c});
        }
    }
}

// A capsule mesh along the y axis turned onto `direction`.
void AppendCapsule(float radius, float height, int direction, const Vector3& centre,
                   std::vector<Vector3>& vertices, std::vector<uint32_t>& indices) {
    // The height is raised to at least two radii, in line with the sphere that CapsuleOf makes of
    // a short capsule.
    const auto mesh = Mesh::Capsule(radius, std::max(height, 2.0f * radius), 8);
    const Quaternion turn = Quaternion::FromToRotation(Vector3::up(), AxisVector(direction));
    const auto base = static_cast<uint32_t>(vertices.size());
    for (const Vector3& v : mesh->vertices) {
        vertices.push_back(centre + turn * v);
    }
    for (uint32_t index : mesh->triangles) {
        indices.push_back(base + index);
    }
}

std::unique_ptr<btConvexHullShape> HullOf(const Mesh& mesh, const Vector3& scale) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vector3& v : mesh.vertices) {
        // Passing false puts off the bounds update, which would otherwise run for every point;
        // recalcLocalAabb then does it once for the whole hull.
        hull->addPoint(ToBt(v), false);
    }
    hull->recalcLocalAabb();
    hull->setLocalScaling(ToBt(scale));
    hull->setMargin(0.005f);
    return hull;
}

}  // namespace

// Called for every collider at every step, so it reads the fields by the shape's kind
// rather than by type lookups.
ShapeKey KeyOf(const ColliderState& state) {
    // The key gathers the fields a shape is built from, and BuildShape stores it beside the shape.
    // A new field that affects the shape must be added here too. The transform's scale is not part
    // of the key; BuildShape records it separately in builtScale.
    const Collider& collider = *state.owner;
    ShapeKey key;
    const Vector3& c = collider.center;
    key.sizes = {c.x, c.y, c.z, 0, 0, 0, 0, 0, 0, 0};
    switch (collider.shape()) {
        case ColliderShape::Box: {
            const Vector3& size = static_cast<const BoxCollider&>(collider).size;
            key.sizes[3] = size.x;
            key.sizes[4] = size.y;
            key.sizes[5] = size.z;
            break;
        }
        case ColliderShape::Sphere:
            key.sizes[3] = static_cast<const SphereCollider&>(collider).radius;
            break;
        case ColliderShape::Capsule:
            if (state.controller) {
                const auto& controller = static_cast<const CharacterController&>(collider);
                key.sizes[3] = controller.radius;
                key.sizes[4] = controller.height;
                // Stands for the y axis, the same direction CapsuleParameters reports for a
                // controller.
                key.sizes[5] = 1.0f;
            } else {
                const auto& capsule = static_cast<const CapsuleCollider&>(collider);
                key.sizes[3] = capsule.radius;
                key.sizes[4] = capsule.height;
                key.sizes[5] = static_cast<float>(capsule.direction);
            }
            break;
        case ColliderShape::ConvexMesh:
        case ColliderShape::TriangleMesh: {
            const auto& mesh = static_cast<const MeshCollider&>(collider);
            key.mesh = mesh.mesh.get();
            // The pointer alone would miss a mesh whose contents changed in place, so its version
            // goes into the key as well.
            key.meshVersion = mesh.mesh ? mesh.mesh->version() : 0;
            key.convex = mesh.convex;
            break;
        }
    }
    return key;
}

// Replaces the collider's shape with one built from its current fields and scale. It never leaves
// the shape null, and it records the key and scale that the new shape stands for.
void WorldState::BuildShape(ColliderState& state) {
    const Collider& collider = *state.owner;
    const Vector3 s = AbsoluteScale(collider.transform());
    state.builtScale = s;
    state.key = KeyOf(state);
    // The shape goes first because a triangle mesh shape keeps a bare pointer to meshArray, which
    // in turn points into the state's vertex and index vectors.
    state.shape.reset();
    state.meshArray.reset();
    float radius = 0, height = 0;
    int direction = 1;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const Vector3 half = Multiply(box->size, s) * 0.5f;
        auto shape = std::make_unique<btBoxShape>(ToBt(half));
        const float thinnest = std::min({half.x, half.y, half.z});
        // The margin follows the thinnest half extent, so that it doesn't swallow a thin box. A
        // box 0.1 thick has a half extent of 0.05 and gets a margin of 0.01; one that is 1 thick
        // would get 0.1 and is held to 0.04.
        shape->setMargin(std::clamp(thinnest * 0.2f, 0.0005f, 0.04f));
        // btBoxShape stores the size less the margin; give it the full size back.
        shape->setImplicitShapeDimensions(ToBt(half) - btVector3(1, 1, 1) * shape->getMargin());
        state.shape = std::move(shape);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        // A sphere can't be stretched, so the largest axis scale decides: radius 0.5 at scale (1,
        // 2, 1) becomes 1. The bounds and ClosestPoint methods use the same rule.
        state.shape = std::make_unique<btSphereShape>(sphere->radius * MaxComponent(s));
    } else if (CapsuleParameters(collider, radius, height, direction)) {
        const CapsuleGeometry g = CapsuleOf(collider, radius, height, direction);
        // Bullet's capsules take the distance between the centres of the two end spheres, not the
        // total height.
        const float segment = (g.b - g.a).magnitude();
        if (direction == 0) {
            state.shape = std::make_unique<btCapsuleShapeX>(g.radius, segment);
        } else if (direction == 2) {
            state.shape = std::make_unique<btCapsuleShapeZ>(g.radius, segment);
        } else {
            state.shape = std::make_unique<btCapsuleShape>(g.radius, segment);
        }
    } else if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(&collider)) {
        const Mesh* mesh = meshCollider->mesh.get();
        if (mesh && meshCollider->convex && !mesh->vertices.empty()) {
            state.shape = HullOf(*mesh, s);
        } else if (mesh && !meshCollider->convex && mesh->triangles.size() >= 3) {
            // Bullet reads these arrays in place and does not copy them, so they live in the state
            // and must not change while the shape is in use.
            state.meshVertices.clear();
            state.meshIndices.clear();
            for (const Vector3& v : mesh->vertices) {
                state.meshVertices.insert(state.meshVertices.end(), {v.x, v.y, v.z});
            }
            for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
                const uint32_t a = mesh->triangles[i], b = mesh->triangles[i + 1],
                               c = mesh->triangles[i + 2];
                const size_t n = mesh->vertices.size();
                // Bullet does not check the indices it is given, so a triangle that points past
                // the vertices has to be left out here.
                if (a < n && b < n && c < n) {
                    state.meshIndices.insert(state.meshIndices.end(), {int(a), int(b), int(c)});
                }
            }
            if (!state.meshIndices.empty()) {
                state.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(state.meshIndices.size() / 3), state.meshIndices.data(),
                    3 * static_cast<int>(sizeof(int)),
                    static_cast<int>(state.meshVertices.size() / 3), state.meshVertices.data(),
                    3 * static_cast<int>(sizeof(btScalar)));
                auto shape = std::make_unique<btBvhTriangleMeshShape>(state.meshArray.get(), true);
                shape->setLocalScaling(ToBt(s));
                state.shape = std::move(shape);
            }
        }
    }
    // Reached by a collider with no mesh, a hull without vertices or a mesh without a usable
    // triangle. The empty shape touches nothing and spares other code a null check.
    if (!state.shape) {
        state.shape = std::make_unique<btEmptyShape>();
    }
    // Leads from a Bullet shape back to its collider state. The state is allocated on its own by
    // the Collider constructor, so its address stays the same.
    state.shape->setUserPointer(&state);
}

}  // namespace detail

using detail::ShapeFrame;

// ---- Collider -------------------------------------------------------------------------

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center)
        .Field("friction", &Collider::friction)
        .Field("bounciness", &Collider::bounciness);
}

Collider::Collider() : state_(std::make_unique<detail::ColliderState>()) {}

// The world and the ignored partners hold pointers to this state, so they all have to let go of it
// before it is freed.
Collider::~Collider() {
    if (state_->world) {
        state_->world->RemoveCollider(*this);
    }
    for (detail::ColliderState* partner : state_->ignoredPairs) {
        std::erase(partner->ignoredPairs, state_.get());
    }
}

// An object without a world is left alone; its collider then answers queries from its fields only.
void Collider::OnEnable() {
    if (detail::WorldState* world = detail::WorldOf(*this)) {
        world->AddCollider(*this);
    }
}

void Collider::OnDisable() {
    if (state_->world) {
        state_->world->RemoveCollider(*this);
    }
}

// Setters call this after storing a value. Outside a world there is no shape to keep in step, so
// the stored field is enough.
void Collider::ShapeChanged() {
    if (state_->world) {
        state_->world->SyncCollider(*state_);
    }
}

void Collider::SetTrigger(bool trigger) {
    isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& localCenter) {
    // A NaN or infinity would spread into the shape's position, so such a value is ignored and the
    // old centre stays.
    if (localCenter.IsFinite()) {
        center = localCenter;
        ShapeChanged();
    }
}

void Collider::SetFriction(float value) {
    if (std::isfinite(value) && value >= 0.0f) {
        friction = value;
        ShapeChanged();
    }
}

void Collider::SetBounciness(float value) {
    // The finite check has to come first, since std::clamp lets NaN through. Finite values are
    // pulled into range: 1.5 becomes 1 and -0.2 becomes 0.
    if (std::isfinite(value)) {
        bounciness = std::clamp(value, 0.0f, 1.0f);
        ShapeChanged();
    }
}

// In a world the body is already on record. Outside one it is looked up through the object's
// parents on every call, which costs more.
Rigidbody* Collider::attachedRigidbody() const {
    if (state_->world) {
        return state_->attached;
    }
    return gameObject().GetComponentInParent<Rigidbody>();
}

bool Collider::inWorld() const {
    return state_->world != nullptr;
}

Bounds Collider::bounds() const {
    const ShapeFrame frame(*this);
    float radius = 0, height = 0;
    int direction = 1;
    Bounds result(frame.origin, Vector3::zero());
    // Rays ask this of every collider they hit, so the kind is read without type lookups.
    if (shape() == ColliderShape::Box) {
        const Vector3 half =
            detail::Multiply(static_cast<const BoxCollider*>(this)->size, frame.scale) * 0.5f;
        Vector3 extents;
        // Turns each half axis into world space and adds up the absolute parts, which gives the
        // tightest upright box around the turned one. Half extents (1, 2, 3) turned 90 degrees
        // about y give (3, 2, 1).
        for (int axis = 0; axis < 3; ++axis) {
            Vector3 local;
            local[axis] = half[axis];
            const Vector3 world = frame.rotation * local;
            extents += Vector3(std::fabs(world.x), std::fabs(world.y), std::fabs(world.z));
        }
        result.extents = extents;
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
        const float r = sphere->radius * detail::MaxComponent(frame.scale);
        result.extents = Vector3(r, r, r);
    } else if (detail::CapsuleParameters(*this, radius, height, direction)) {
        const detail::CapsuleGeometry g = detail::CapsuleOf(*this, radius, height, direction);
        const Vector3 r(g.radius, g.radius, g.radius);
        // The end points can lie in either order on each axis, so they are sorted by component
        // before the radius is added all round.
        result.SetMinMax(Vector3::Min(g.a, g.b) - r, Vector3::Max(g.a, g.b) + r);
    } else if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(this)) {
        const Mesh* mesh = meshCollider->mesh.get();
        if (mesh && !mesh->vertices.empty()) {
            // Starts from a real vertex, because starting from the frame's origin would stretch
            // the bounds to a point the mesh may not reach.
            result = Bounds(frame.ToWorld(mesh->vertices.front()), Vector3::zero());
            for (const Vector3& v : mesh->vertices) {
                result.Encapsulate(frame.ToWorld(v));
            }
        } else {
            result = Bounds(transform().position(), Vector3::zero());
        }
    }
    return result;
}

// For a solid shape, a point inside is returned unchanged, bit for bit. ContainsPoint relies on
// this when it compares the result with its input.
Vector3 Collider::ClosestPoint(const Vector3& point) const {
    const ShapeFrame frame(*this);
    float radius = 0, height = 0;
    int direction = 1;
    // Rays ask this of every collider they hit, so the kind is read without type lookups.
    if (shape() == ColliderShape::Box) {
        const Vector3 half =
            detail::Multiply(static_cast<const BoxCollider*>(this)->size, frame.scale) * 0.5f;
        const Vector3 local = frame.ToLocal(point);
        const Vector3 clamped(std::clamp(local.x, -half.x, half.x),
                              std::clamp(local.y, -half.y, half.y),
                              std::clamp(local.z, -half.z, half.z));
        const bool inside = clamped.x == local.x && clamped.y == local.y && clamped.z == local.z;
        // Turning an inside point to local space and back could alter its last digits, so the
        // original is returned instead.
        return inside ? point : frame.origin + frame.rotation * clamped;
    }
    if (shape() == ColliderShape::Sphere) {
        const float r =
            static_cast<const SphereCollider*>(this)->radius * detail::MaxComponent(frame.scale);
        const Vector3 offset = point - frame.origin;
        // A point that gets past this test is away from the centre, so the offset has a direction
        // to normalise.
        if (offset.sqrMagnitude() <= r * r) {
            return point;
        }
        return frame.origin + offset.normalized() * r;
    }
    if (detail::CapsuleParameters(*this, radius, height, direction)) {
        const detail::CapsuleGeometry g = detail::CapsuleOf(*this, radius, height, direction);
        const Vector3 axisPoint = detail::ClosestOnSegment(point, g.a, g.b);
        const Vector3 offset = point - axisPoint;
        if (offset.sqrMagnitude() <= g.radius * g.radius) {
            return point;
        }
        return axisPoint + offset.normalized() * g.radius;
    }
    const auto* meshCollider = dynamic_cast<const MeshCollider*>(this);
    const Mesh* mesh = meshCollider ? meshCollider->mesh.get() : nullptr;
    if (!mesh || mesh->vertices.empty()) {
        return transform().position();
    }
    // Only a convex mesh has an inside. For a triangle mesh the nearest point on the surface is
    // returned, whichever side the point is on.
    if (meshCollider->convex) {
        if (ContainsPoint(point)) {
            return point;
        }
    }
    // The first vertex is the starting candidate, so there is an answer even when no triangle is
    // usable.
    Vector3 best = frame.ToWorld(mesh->vertices.front());
    float bestDistance = (best - point).sqrMagnitude();
    const size_t n = mesh->vertices.size();
    for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        const uint32_t a = mesh->triangles[i], b = mesh->triangles[i + 1],
                       c = mesh->triangles[i + 2];
        if (a >= n || b >= n || c >= n) {
            continue;
        }
        const Vector3 candidate = detail::ClosestOnTriangle(point, frame.ToWorld(mesh->vertices[a]),
                                                            frame.ToWorld(mesh->vertices[b]),
                                                            frame.ToWorld(mesh->vertices[c]));
        const float distance = (candidate - point).sqrMagnitude();
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// Calls ClosestPoint only for shapes that are not meshes, while ClosestPoint calls this only for
// convex meshes. Keep it that way, or the two will call each other without end.
bool Collider::ContainsPoint(const Vector3& point) const {
    // A triangle mesh is a bare surface with nothing inside it.
    if (shape() == ColliderShape::TriangleMesh) {
        return false;
    }
    if (shape() != ColliderShape::ConvexMesh) {
        const Vector3 closest = ClosestPoint(point);
        return closest.x == point.x && closest.y == point.y && closest.z == point.z;
    }
    const auto& meshCollider = static_cast<const MeshCollider&>(*this);
    if (!meshCollider.mesh || meshCollider.mesh->vertices.empty()) {
        return false;
    }
    const ShapeFrame frame(*this);
    // The world's hull when there is one (queries call this per hit and must not allocate).
    std::unique_ptr<btConvexHullShape> temporary;
    // The cast gives null when the world holds an empty shape for this collider, and then a
    // temporary hull is built just as it is outside a world.
    const btConvexShape* hull =
        state_->world ? dynamic_cast<const btConvexHullShape*>(state_->shape.get()) : nullptr;
    if (!hull) {
        temporary = detail::HullOf(*meshCollider.mesh, frame.scale);
        hull = temporary.get();
    }
    // A sphere of radius zero stands in for the point, since Bullet measures distances between two
    // convex shapes. The depth solver covers the case where the point is inside the hull.
    btSphereShape probe(0.0);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depthSolver;
    btGjkPairDetector detector(&probe, hull, &simplex, &depthSolver);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = btTransform(btQuaternion::getIdentity(), detail::ToBt(point));
    // The hull already carries the scale, so only the centre and rotation are passed.
    input.m_transformB = detail::ToBt(frame.origin, frame.rotation);
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    // The distance is zero or negative for a point on or inside the hull; the small tolerance
    // absorbs rounding on the surface.
    return result.m_hasResult && result.m_distance <= 1e-5f;
}

void Collider::AppendWorldTriangles(std::vector<Vector3>& vertices,
                                    std::vector<uint32_t>& indices) const {
    const ShapeFrame frame(*this);
    // Only vertices added by this call are moved to world space; what the caller had in the vector
    // stays untouched.
    const size_t first = vertices.size();
    AppendLocalTriangles(vertices, indices);
    for (size_t i = first; i < vertices.size(); ++i) {
        // Local triangles carry the centre; the frame's origin already has it.
        vertices[i] = frame.ToWorld(vertices[i] - center);
    }
}

// ---- Shapes ---------------------------------------------------------------------------

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Field("size", &BoxCollider::size);
}

void BoxCollider::SetSize(const Vector3& value) {
    if (value.IsFinite()) {
        // Negative sizes are mirrored to positive ones, as a negative half extent would turn the
        // clamp ranges in ClosestPoint upside down.
        size = Vector3(std::fabs(value.x), std::fabs(value.y), std::fabs(value.z));
        ShapeChanged();
    }
}

void BoxCollider::AppendLocalTriangles(std::vector<Vector3>& vertices,
                                       std::vector<uint32_t>& indices) const {
    detail::AppendBox(center, size * 0.5f, vertices, indices);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Field("radius", &SphereCollider::radius);
}

void SphereCollider::SetRadius(float value) {
    // Zero is allowed and shrinks the sphere to a point.
    if (std::isfinite(value) && value >= 0.0f) {
        radius = value;
        ShapeChanged();
    }
}

void SphereCollider::AppendLocalTriangles(std::vector<Vector3>& vertices,
                                          std::vector<uint32_t>& indices) const {
    // Uses the unscaled radius, as AppendWorldTriangles applies the scale afterwards.
    detail::AppendMesh(*Mesh::Sphere(radius, 8), center, vertices, indices);
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

void CapsuleCollider::SetRadius(float value) {
    if (std::isfinite(value) && value >= 0.0f) {
        radius = value;
        ShapeChanged();
    }
}

void CapsuleCollider::SetHeight(float value) {
    // The height is not checked against the radius here; CapsuleOf and AppendCapsule deal with a
    // capsule that is too short.
    if (std::isfinite(value) && value >= 0.0f) {
        height = value;
        ShapeChanged();
    }
}

void CapsuleCollider::SetDirection(int axis) {
    // 0, 1 and 2 stand for x, y and z; any other value is ignored and the old axis stays.
    if (axis >= 0 && axis <= 2) {
        direction = axis;
        ShapeChanged();
    }
}

void CapsuleCollider::AppendLocalTriangles(std::vector<Vector3>& vertices,
                                           std::vector<uint32_t>& indices) const {
    detail::AppendCapsule(radius, height, direction, center, vertices, indices);
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.Field("mesh", &MeshCollider::mesh).Field("convex", &MeshCollider::convex);
}

void MeshCollider::SetMesh(std::shared_ptr<Mesh> value) {
    // The collider shares ownership of the mesh. Null is accepted: BuildShape then makes an empty
    // shape and ClosestPoint returns the transform's position.
    mesh = std::move(value);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool value) {
    // Switches between a solid hull around the vertices and the bare triangle surface, which also
    // changes what ContainsPoint can answer.
    convex = value;
    ShapeChanged();
}

void MeshCollider::AppendLocalTriangles(std::vector<Vector3>& vertices,
                                        std::vector<uint32_t>& indices) const {
    // Without a mesh nothing is appended, so callers must be ready for empty output.
    if (mesh) {
        detail::AppendMesh(*mesh, center, vertices, indices);
    }
}

}  // namespace engine
