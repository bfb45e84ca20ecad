#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodyState;
struct ColliderState;
struct WorldState;
}  // namespace detail

// How AddForce and AddTorque take their argument.
enum class ForceMode {
    Force,           // newtons (newton metres): acts over the next fixed step, then cleared
    Acceleration,    // metres per second squared: like Force, ignoring mass
    Impulse,         // newton seconds: changes the velocity at once
    VelocityChange,  // metres per second: changes the velocity at once, ignoring mass
};

// Axes along or about which a body does not move. Combine with |.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

// A simulated body. Its shape is every collider on its object and on descendants that have
// no nearer rigid body of their own. Dynamic bodies write their pose back to the transform
// after each fixed step; a write to the transform from outside teleports the body before
// the next step. A kinematic body follows its transform and pushes dynamic bodies.
// Velocities are world space: metres per second and radians per second.
class Rigidbody : public Component {
    SANDBOX_COMPONENT(Rigidbody, Component)

  public:
    // Scene-set fields. Changes through the fields are picked up at the next fixed step;
    // the setters apply at once.
    float mass = 1.0f;          // kilograms, > 0
    float drag = 0.0f;          // linear damping per second, >= 0
    float angularDrag = 0.05f;  // angular damping per second, >= 0
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    float maxAngularVelocity = 50.0f;  // radians per second, > 0
    // Allow the body to sleep when it comes to rest.
    bool canSleep = true;

    static void Describe(TypeBuilder<Rigidbody>& t);

    Rigidbody();
    ~Rigidbody() override;

    void SetMass(float kilograms);  // <= 0 or non-finite refused
    void SetDrag(float value);      // negative or non-finite refused
    void SetAngularDrag(float value);
    void SetUseGravity(bool value);
    // Kinematic: follows its transform, unaffected by forces. Dynamic: simulated.
    void SetKinematic(bool kinematic);
    void SetConstraints(RigidbodyConstraints value);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& value);  // non-finite refused
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& value);  // non-finite refused
    // Velocity of the body at a world point (linear plus angular part).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // Centre of mass in the object's local space (metres, unscaled). Computed from the
    // colliders' volumes until set; ResetCenterOfMass returns to the computed one.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);  // non-finite refused
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    // Non-finite arguments are refused.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);

    // Teleports the body (and its transform) at once, keeping its velocity.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    bool inWorld() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    friend struct detail::WorldState;
    friend struct detail::ColliderState;
    // Hands field changes to the world at once.
    void ApplySettings();
    std::unique_ptr<detail::BodyState> state_;
};

template <>
struct EnumNames<ForceMode> {
    static constexpr std::array<std::string_view, 4> names{"Force", "Acceleration", "Impulse",
                                                           "VelocityChange"};
};

}  // namespace engine
