#include "platform/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_file.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_internal.h"

namespace engine {
namespace detail {
namespace {

constexpr int kMaxSlides = 4;
constexpr int kMaxDepenetrations = 4;
constexpr float kTiny = 1e-6f;
constexpr float kBackoff = 0.1f;  // metres a sweep starts behind the capsule

enum class Pass { Up, Side, Down };

// One Move of a controller capsule through the world.
class ControllerMove {
  public:
    ControllerMove(WorldState& world, ColliderState& state, const CharacterController& controller)
        : world_(world), state_(state), controller_(controller) {
        filter_.mask = LayerMask(world.matrix[state.layer]);
        filter_.triggers = false;
        filter_.ignoreCollider = &state;
        self_ = &state;
        filter_.movingColliders = std::span<ColliderState* const>(&self_, 1);
        cosSlopeLimit_ = std::cos(controller.slopeLimit * Mathf::Deg2Rad);
        skin_ = std::max(controller.skinWidth, 0.001f);
    }

    // Moves the capsule centre by `offset`; returns the new centre.
    Vector3 Run(const Vector3& centre, const Vector3& offset, bool wasGrounded) {
        const Vector3 start = Depenetrate(centre);
        feet_ = start.y - std::max(controller_.height * 0.5f, controller_.radius);
        const Vector3 horizontal(offset.x, 0.0f, offset.z);
        const bool stepping = wasGrounded && controller_.stepOffset > 0.0f &&
                              horizontal.sqrMagnitude() > kTiny * kTiny;
        // Standing controllers keep to the ground over small drops (up to the step offset),
        // but a move that rises (a jump) leaves the ground.
        const float snap = wasGrounded && offset.y <= 0.0f ? controller_.stepOffset : 0.0f;
        Vector3 end = Attempt(start, offset, stepping ? controller_.stepOffset : 0.0f, snap);
        if (stepping && landedSteep_) {
            // Stepping up onto a surface too steep to stand on is no step: walk again flat.
            end = Attempt(start, offset, 0.0f, snap);
        }
        return end;
    }

    CollisionFlags flags() const { return flags_; }
    bool grounded() const { return HasFlag(flags_, CollisionFlags::Below); }

  private:
    Vector3 Attempt(const Vector3& start, const Vector3& offset, float step, float snap) {
        flags_ = CollisionFlags::None;
        landedSteep_ = false;
        const Vector3 horizontal(offset.x, 0.0f, offset.z);
        Vector3 position = start;
        const float rise = std::max(offset.y, 0.0f) + step;
        const float before = position.y;
        position = Slide(position, Vector3::up() * rise, Pass::Up);
        const float risen = position.y - before;
        position = Slide(position, horizontal, Pass::Side);
        const float fall = std::max(-offset.y, 0.0f) + std::min(risen, step) + snap;
        position = Slide(position, Vector3::down() * fall, Pass::Down);
        if (!grounded() && snap > 0.0f) {
            position.y += snap;  // no ground within reach: a real drop, not a snap
        }
        return position;
    }

    // Sweeps along `move`, sliding along what it meets, up to a few times.
    Vector3 Slide(Vector3 position, Vector3 move, Pass pass) {
        const Vector3 original = move;
        for (int i = 0; i < kMaxSlides && move.sqrMagnitude() > kTiny * kTiny; ++i) {
            float fraction = 1.0f;
            Vector3 normal;
            if (!Sweep(position, move, pass, fraction, normal)) {
                return position + move;
            }
            const float length = move.magnitude();
            const Vector3 direction = move / length;
            const float travel = std::max(fraction * length - skin_, 0.0f);
            position += direction * travel;
            Vector3 remaining = move * (1.0f - fraction);
            if (pass == Pass::Down) {
                normal = GroundNormal(hitPoint_, normal);
            }
            Note(normal, pass);
            remaining = Redirect(remaining, normal, pass);
            // Never turn back against the asked direction (no jitter in corners).
            if (Vector3::Dot(remaining, original) <= 0.0f && pass != Pass::Down) {
                break;
            }
            move = remaining;
        }
        return position;
    }

    bool Walkable(const Vector3& normal) const { return normal.y >= cosSlopeLimit_ - 1e-4f; }

    // A sweep that lands on an edge reports the edge's rounded normal; the face under the
    // contact decides whether it can be stood on (the top of a step can).
    // An edge higher above the feet than the step offset is never ground: that would let the
    // capsule ride up any ledge a little each move.
    Vector3 GroundNormal(const Vector3& point, const Vector3& normal) const {
        if (Walkable(normal)) {
            return normal;
        }
        if (point.y > feet_ + controller_.stepOffset + 1e-3f) {
            return normal;
        }
        const Vector3 inwards = Vector3(-normal.x, 0.0f, -normal.z).normalized() * 0.01f;
        RaycastHit face;
        if (ClosestRay(world_, point + inwards + Vector3::up() * 0.05f, Vector3::down(), 0.1f,
                       filter_, face) &&
            Walkable(face.normal)) {
            return face.normal;
        }
        return normal;
    }

    void Note(const Vector3& normal, Pass pass) {
        if (normal.y > 0.05f && pass == Pass::Down) {
            flags_ = flags_ | CollisionFlags::Below;
            landedSteep_ = !Walkable(normal);
        } else if (normal.y < -0.05f && pass == Pass::Up) {
            flags_ = flags_ | CollisionFlags::Above;
        } else if (pass == Pass::Side) {
            flags_ = flags_ | CollisionFlags::Sides;
        }
    }

    Vector3 Redirect(const Vector3& remaining, const Vector3& normal, Pass pass) const {
        switch (pass) {
            case Pass::Up:
                return Vector3::zero();
            case Pass::Down:
                // Standing ground stops the fall; a steep slope lets it slide down.
                return Walkable(normal) ? Vector3::zero()
                                        : remaining - normal * Vector3::Dot(remaining, normal);
            case Pass::Side: {
                Vector3 plane = normal;
                if (!Walkable(normal)) {
                    // Walls and steep slopes block sideways only: no climbing them.
                    plane = Vector3(normal.x, 0.0f, normal.z).normalized();
                    if (plane == Vector3::zero()) {
                        return Vector3::zero();
                    }
                }
                Vector3 slid = remaining - plane * Vector3::Dot(remaining, plane);
                if (!Walkable(normal)) {
                    slid.y = 0.0f;
                }
                return slid;
            }
        }
        return Vector3::zero();
    }

    // The first solid hit along `move` that the capsule moves into. The sweep starts a little
    // behind the capsule: Bullet's sweeps that begin in near contact fall back to penetration
    // solving and cost tens of times more, and a contact already touching is still found.
    // Straight up or down only the top or bottom sphere of the capsule can meet anything
    // first, and a sphere sweeps faster than a capsule.
    bool Sweep(const Vector3& position, const Vector3& move, Pass pass, float& fraction,
               Vector3& normal) {
        const auto& capsule = static_cast<const btCapsuleShape&>(*state_.shape);
        const btSphereShape end(capsule.getRadius());
        const btConvexShape* shape = &capsule;
        Vector3 start = position;
        if (pass != Pass::Side) {
            shape = &end;
            const float half = static_cast<float>(capsule.getHalfHeight());
            start.y += pass == Pass::Up ? half : -half;
        }
        const float length = move.magnitude();
        const Vector3 direction = move / length;
        const float total = length + kBackoff;
        const btTransform from(btQuaternion::getIdentity(), ToBt(start - direction * kBackoff));
        const btTransform to(btQuaternion::getIdentity(), ToBt(start + move));
        bool found = false;
        fraction = 1.0f;
        SweepConvex(world_, *shape, from, to, filter_,
                    [&](ColliderState&, float f, const Vector3& point, const Vector3& n, int) {
                        const float along = std::max(f * total - kBackoff, 0.0f) / length;
                        if (Vector3::Dot(n, move) >= 0.0f || along >= fraction) {
                            return;  // separating or farther
                        }
                        fraction = along;
                        normal = n.normalized();
                        hitPoint_ = point;
                        found = true;
                    });
        return found;
    }

    // Pushes the capsule out of anything it overlaps (bodies that moved into it). A capsule
    // whose axis is already inside a collider at the start (a character seated inside a body)
    // is not pushed out of that one: the push can be deep enough to go through the ground.
    // The move then passes through that collider alone and still meets everything else.
    Vector3 Depenetrate(Vector3 position) {
        std::vector<const ColliderState*>& enclosing = world_.enclosingScratch;
        enclosing.clear();
        filter_.ignoreAlso = &enclosing;
        const auto radius =
            static_cast<float>(static_cast<const btCapsuleShape&>(*state_.shape).getRadius());
        btCollisionObject& object = *state_.object;
        ++world_.queryVersion;
        for (int i = 0; i < kMaxDepenetrations; ++i) {
            object.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
            Vector3 push;
            float deepest = 0.0f;
            const size_t known = enclosing.size();
            ContactTest(world_, object, filter_,
                        [&](ColliderState& other, const Vector3&, const Vector3& n, float depth) {
                            if (i == 0 && depth >= radius) {
                                enclosing.push_back(&other);  // skipped from now on
                            } else if (depth > deepest) {
                                deepest = depth;
                                push = n * (depth + 0.1f * skin_);
                            }
                        });
            if (enclosing.size() != known) {
                continue;  // measure again without what it starts inside
            }
            if (deepest <= 1e-4f) {
                break;
            }
            position += push;
        }
        return position;
    }

    WorldState& world_;
    ColliderState& state_;
    const CharacterController& controller_;
    ColliderState* self_ = nullptr;
    QueryFilter filter_;
    float cosSlopeLimit_ = 0.0f;
    float skin_ = 0.02f;
    CollisionFlags flags_ = CollisionFlags::None;
    bool landedSteep_ = false;
    Vector3 hitPoint_;
    float feet_ = 0.0f;  // world height of the capsule's bottom when the move began
};

}  // namespace
}  // namespace detail

void CharacterController::Describe(TypeBuilder<CharacterController>& t) {
    t.Field("radius", &CharacterController::radius)
        .Field("height", &CharacterController::height)
        .Field("stepOffset", &CharacterController::stepOffset)
        .Field("slopeLimit", &CharacterController::slopeLimit)
        .Field("skinWidth", &CharacterController::skinWidth)
        .Field("minMoveDistance", &CharacterController::minMoveDistance);
}

CollisionFlags CharacterController::Move(const Vector3& offset) {
    if (!offset.IsFinite()) {
        return flags_;
    }
    const float seconds = Time::deltaTime() > 0.0f ? Time::deltaTime() : 1.0f / 60.0f;
    Transform& t = transform();
    const Vector3 start = t.position();
    detail::ColliderState& state = detail::WorldState::StateOf(*this);
    if (!state.world || !state.object) {
        t.SetPosition(start + offset);
        velocity_ = offset / seconds;
        grounded_ = false;
        flags_ = CollisionFlags::None;
        return flags_;
    }
    if (offset.magnitude() < minMoveDistance) {
        return flags_;
    }
    detail::WorldState& world = *state.world;
    world.SyncCollider(state);
    const Vector3 centre = t.TransformPoint(center);
    detail::ControllerMove move(world, state, *this);
    // Bullet sweeps need finite end points; no move of the game gets near this.
    constexpr float kLongestMove = 100000.0f;
    const Vector3 clamped(std::clamp(offset.x, -kLongestMove, kLongestMove),
                          std::clamp(offset.y, -kLongestMove, kLongestMove),
                          std::clamp(offset.z, -kLongestMove, kLongestMove));
    const Vector3 reached = move.Run(centre, clamped, grounded_);
    t.SetPosition(start + (reached - centre));
    flags_ = move.flags();
    grounded_ = move.grounded();
    velocity_ = (t.position() - start) / seconds;
    state.controllerVelocity = velocity_;
    world.SyncCollider(state);
    return flags_;
}

void CharacterController::SetRadius(float value) {
    if (std::isfinite(value) && value > 0.0f) {
        radius = value;
        ShapeChanged();
    }
}

void CharacterController::SetHeight(float value) {
    if (std::isfinite(value) && value >= 0.0f) {
        height = value;
        ShapeChanged();
    }
}

void CharacterController::SetStepOffset(float value) {
    if (std::isfinite(value) && value >= 0.0f) {
        stepOffset = value;
    }
}

void CharacterController::SetSlopeLimit(float degrees) {
    if (std::isfinite(degrees)) {
        slopeLimit = std::clamp(degrees, 0.0f, 90.0f);
    }
}

void CharacterController::AppendLocalTriangles(std::vector<Vector3>& vertices,
                                               std::vector<uint32_t>& indices) const {
    const auto mesh = Mesh::Capsule(radius, std::max(height, 2.0f * radius), 8);
    const auto base = static_cast<uint32_t>(vertices.size());
    for (const Vector3& v : mesh->vertices) {
        vertices.push_back(v + center);
    }
    for (uint32_t index : mesh->triangles) {
        indices.push_back(base + index);
    }
}

}  // namespace engine
