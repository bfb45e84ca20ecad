#pragma once
#include <cstdint>

#include "platform/physics/collider.h"

namespace engine {

// Sides of the controller that touched something during the last Move. Combine with |.
enum class CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

// A walking capsule (upright along y, total `height`, centred on `center`) moved only by
// Move: collide and slide against every non-trigger collider its layer collides with, stepping
// up ledges of at most `stepOffset` and refusing to climb slopes steeper than `slopeLimit`.
// It is not pushed by physics, and takes part in trigger events like any collider. While
// disabled it has no collisions and Move translates freely (it can be teleported through its
// transform at any time).
class CharacterController : public Collider {
    SANDBOX_COMPONENT(CharacterController, Collider)

  public:
    float radius = 0.5f;           // metres, > 0
    float height = 2.0f;           // metres, >= 2 * radius
    float stepOffset = 0.3f;       // metres, [0, height - 2 * radius]
    float slopeLimit = 45.0f;      // degrees, [0, 90]
    float skinWidth = 0.02f;       // metres kept between the capsule and what it touches, > 0
    float minMoveDistance = 0.0f;  // metres; shorter moves are ignored, >= 0

    static void Describe(TypeBuilder<CharacterController>& t);
    ColliderShape shape() const override { return ColliderShape::Capsule; }

    // Moves by a world offset (metres) and returns the sides touched. Non-finite offsets
    // are ignored. Moves of any length are swept, so nothing is passed through.
    CollisionFlags Move(const Vector3& offset);

    // Touched ground during the last Move.
    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    // Metres per second of the last Move (actual displacement over the frame time).
    Vector3 velocity() const { return velocity_; }

    void SetRadius(float value);        // <= 0 or non-finite refused
    void SetHeight(float value);        // negative or non-finite refused
    void SetStepOffset(float value);    // negative or non-finite refused
    void SetSlopeLimit(float degrees);  // clamped to [0, 90]; non-finite refused

  protected:
    void AppendLocalTriangles(std::vector<Vector3>& vertices,
                              std::vector<uint32_t>& indices) const override;

  private:
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_;
};

}  // namespace engine
