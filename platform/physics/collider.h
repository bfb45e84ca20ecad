#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/bounds.h"
#include "platform/core/component.h"
#include "platform/core/mesh.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderState;
struct WorldState;
}  // namespace detail

// The kinds of collision shape.
enum class ColliderShape { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

// Base of every collision shape on a scene object. A collider takes part in the scene's
// physics world while it is enabled on an active object. It belongs to the nearest rigid
// body on its object or above it (moving with that body); without one it is static and
// follows its transform when moved. A trigger reports overlaps instead of colliding.
// Shapes are scaled by the transform's lossy scale (absolute values).
class Collider : public Component {
    SANDBOX_COMPONENT(Collider, Component)

  public:
    // Scene-set fields. Changes made through the fields are picked up at the next fixed
    // step; the setters apply at once.
    bool isTrigger = false;
    Vector3 center;           // metres, offset of the shape's centre in local space
    float friction = 0.6f;    // >= 0, combined by multiplication
    float bounciness = 0.0f;  // [0, 1]

    static void Describe(TypeBuilder<Collider>& t);

    Collider();
    ~Collider() override;

    virtual ColliderShape shape() const = 0;

    void SetTrigger(bool trigger);
    // Non-finite values are refused.
    void SetCenter(const Vector3& localCenter);
    void SetFriction(float value);    // negative or non-finite refused
    void SetBounciness(float value);  // clamped to [0, 1]; non-finite refused

    // The rigid body this collider moves with (on its object or an ancestor), or nullptr.
    Rigidbody* attachedRigidbody() const;
    // Registered with a physics world (enabled, active, and the scene has a world).
    bool inWorld() const;

    // World-space axis-aligned box around the shape, from the shape's own geometry (no
    // collision margin). Zero box at the transform's position for an empty mesh.
    Bounds bounds() const;
    // The point of the shape nearest to a world point; a point inside returns itself (a
    // triangle mesh gives the nearest point of its surface).
    Vector3 ClosestPoint(const Vector3& point) const;
    // True when the world point lies inside or on the shape (never for triangle meshes).
    bool ContainsPoint(const Vector3& point) const;
    // Appends the shape's surface as world-space triangles (boxes as 12, spheres and
    // capsules as coarse meshes, meshes as they are); indices refer to `vertices`.
    void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<uint32_t>& indices) const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    // Rebuilds the shape at once when in a world; the size setters of derived types call it.
    void ShapeChanged();
    // Local (unscaled) triangles of the shape, centre applied.
    virtual void AppendLocalTriangles(std::vector<Vector3>& vertices,
                                      std::vector<uint32_t>& indices) const = 0;

  private:
    friend class PhysicsWorld;
    friend struct detail::WorldState;
    std::unique_ptr<detail::ColliderState> state_;
};

// A box: `size` in local metres, centred on `center`.
class BoxCollider : public Collider {
    SANDBOX_COMPONENT(BoxCollider, Collider)

  public:
    Vector3 size = Vector3::one();  // metres per axis, >= 0

    static void Describe(TypeBuilder<BoxCollider>& t);
    ColliderShape shape() const override { return ColliderShape::Box; }
    // Negative components are made positive; non-finite sizes are refused.
    void SetSize(const Vector3& value);

  protected:
    void AppendLocalTriangles(std::vector<Vector3>& vertices,
                              std::vector<uint32_t>& indices) const override;
};

// A sphere of `radius` local metres; scaled by the largest scale component.
class SphereCollider : public Collider {
    SANDBOX_COMPONENT(SphereCollider, Collider)

  public:
    float radius = 0.5f;  // metres, >= 0

    static void Describe(TypeBuilder<SphereCollider>& t);
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    void SetRadius(float value);  // negative or non-finite refused

  protected:
    void AppendLocalTriangles(std::vector<Vector3>& vertices,
                              std::vector<uint32_t>& indices) const override;
};

// A capsule along a local axis (`direction` 0 = x, 1 = y, 2 = z): total `height` including
// both caps (never less than two radii).
class CapsuleCollider : public Collider {
    SANDBOX_COMPONENT(CapsuleCollider, Collider)

  public:
    float radius = 0.5f;  // metres, >= 0
    float height = 2.0f;  // metres, >= 0; below 2 * radius the capsule is a sphere
    int direction = 1;    // 0, 1 or 2

    static void Describe(TypeBuilder<CapsuleCollider>& t);
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    void SetRadius(float value);  // negative or non-finite refused
    void SetHeight(float value);  // negative or non-finite refused
    void SetDirection(int axis);  // outside [0, 2] refused

  protected:
    void AppendLocalTriangles(std::vector<Vector3>& vertices,
                              std::vector<uint32_t>& indices) const override;
};

// A collider from mesh data: the mesh's triangles as they are (static or kinematic use;
// one-sided for queries), or their convex hull when `convex` is set (any use).
// A change of the mesh's version rebuilds the shape at the next fixed step.
class MeshCollider : public Collider {
    SANDBOX_COMPONENT(MeshCollider, Collider)

  public:
    std::shared_ptr<Mesh> mesh;
    bool convex = false;

    static void Describe(TypeBuilder<MeshCollider>& t);
    ColliderShape shape() const override {
        return convex ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh;
    }
    void SetMesh(std::shared_ptr<Mesh> value);
    void SetConvex(bool value);

  protected:
    void AppendLocalTriangles(std::vector<Vector3>& vertices,
                              std::vector<uint32_t>& indices) const override;
};

}  // namespace engine
