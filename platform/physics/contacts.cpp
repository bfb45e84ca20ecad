// Contact and trigger events: Bullet keeps manifolds but no begin or end, so each step's
// touching pairs are compared with the previous step's.
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_internal.h"

namespace engine {

const std::string& Collision::tag() const {
    return gameObject->tag();
}

}  // namespace engine

namespace engine::detail {
namespace {

bool PairLess(const ContactRecord& x, const ContactRecord& y) {
    return x.a->order != y.a->order ? x.a->order < y.a->order : x.b->order < y.b->order;
}

bool SamePair(const ContactRecord& x, const ContactRecord& y) {
    return x.a == y.a && x.b == y.b;
}

enum class Phase { Begin, Stay, End };

// An event to deliver, holding handles so that callbacks may destroy or disable anything.
struct PendingEvent {
    Phase phase;
    bool trigger;
    Handle<Collider> a;
    Handle<Collider> b;
    Vector3 velocityA;
    Vector3 velocityB;
    Vector3 impulse;
    std::vector<ContactPoint> points;  // as seen from a
};

Vector3 VelocityOf(const ColliderState& state) {
    if (state.controller) {
        return state.controllerVelocity;
    }
    if (state.attached) {
        return WorldState::StateOf(*state.attached).velocityBeforeStep;
    }
    return Vector3::zero();
}

// The objects whose components hear about a collider's contacts: its own object and, for a
// child collider, its rigid body's object.
void Receivers(Collider& collider, std::vector<Handle<Component>>& out) {
    out.clear();
    GameObject& own = collider.gameObject();
    for (Component* component : own.components()) {
        out.emplace_back(component);
    }
    Rigidbody* body = collider.attachedRigidbody();
    if (body && &body->gameObject() != &own) {
        for (Component* component : body->gameObject().components()) {
            out.emplace_back(component);
        }
    }
}

Collision CollisionFor(Collider& self, Collider& other, const Vector3& selfVelocity,
                       const Vector3& otherVelocity, const Vector3& impulse,
                       const std::vector<ContactPoint>& points, bool flip) {
    Collision collision;
    collision.collider = &other;
    collision.rigidbody = other.attachedRigidbody();
    collision.gameObject =
        collision.rigidbody ? &collision.rigidbody->gameObject() : &other.gameObject();
    collision.transform = &collision.gameObject->transform();
    collision.relativeVelocity = otherVelocity - selfVelocity;
    collision.impulse = flip ? -impulse : impulse;
    collision.contacts.reserve(points.size());
    for (const ContactPoint& point : points) {
        ContactPoint seen = point;
        seen.normal = flip ? -point.normal : point.normal;
        seen.thisCollider = &self;
        seen.otherCollider = &other;
        collision.contacts.push_back(seen);
    }
    return collision;
}

void Deliver(Scene& scene, const PendingEvent& event, Collider& self, Collider& other, bool selfIsA,
             std::vector<Handle<Component>>& receivers) {
    Receivers(self, receivers);
    if (event.trigger) {
        Handle<Collider> otherHandle(other);
        for (const Handle<Component>& handle : receivers) {
            Component* component = handle.get();
            if (!component || !otherHandle) {
                continue;
            }
            switch (event.phase) {
                case Phase::Begin:
                    scene.Guarded(*component, "OnTriggerBegin",
                                  [&] { component->OnTriggerBegin(*otherHandle); });
                    break;
                case Phase::Stay:
                    scene.Guarded(*component, "OnTriggerStay",
                                  [&] { component->OnTriggerStay(*otherHandle); });
                    break;
                case Phase::End:
                    scene.Guarded(*component, "OnTriggerEnd",
                                  [&] { component->OnTriggerEnd(*otherHandle); });
                    break;
            }
        }
        return;
    }
    const Collision collision = selfIsA
                                    ? CollisionFor(self, other, event.velocityA, event.velocityB,
                                                   event.impulse, event.points, false)
                                    : CollisionFor(self, other, event.velocityB, event.velocityA,
                                                   event.impulse, event.points, true);
    for (const Handle<Component>& handle : receivers) {
        Component* component = handle.get();
        if (!component) {
            continue;
        }
        switch (event.phase) {
            case Phase::Begin:
                scene.Guarded(*component, "OnCollisionBegin",
                              [&] { component->OnCollisionBegin(collision); });
                break;
            case Phase::Stay:
                scene.Guarded(*component, "OnCollisionStay",
                              [&] { component->OnCollisionStay(collision); });
                break;
            case Phase::End:
                scene.Guarded(*component, "OnCollisionEnd",
                              [&] { component->OnCollisionEnd(collision); });
                break;
        }
    }
}

}  // namespace

void WorldState::CollectContacts() {
    currentContacts.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const int count = manifold->getNumContacts();
        if (count == 0) {
            continue;
        }
        const btManifoldPoint& first = manifold->getContactPoint(0);
        ColliderState* a = Resolve(manifold->getBody0(), first.m_index0);
        ColliderState* b = Resolve(manifold->getBody1(), first.m_index1);
        if (!a || !b || a == b) {
            continue;
        }
        ContactRecord record;
        record.trigger = a->trigger || b->trigger;
        if (!record.trigger && !a->Dynamic() && !b->Dynamic()) {
            continue;
        }
        const bool swap = a->order > b->order;
        record.a = swap ? b : a;
        record.b = swap ? a : b;
        // Bullet's normal points from body 1 towards body 0; ours from b towards a.
        const float towardsA = swap ? -1.0f : 1.0f;
        bool overlapping = false;
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            overlapping = overlapping || point.getDistance() <= 0.0f;
            ContactPoint contact;
            contact.point =
                (FromBt(point.getPositionWorldOnA()) + FromBt(point.getPositionWorldOnB())) * 0.5f;
            contact.normal = FromBt(point.m_normalWorldOnB) * towardsA;
            contact.separation = static_cast<float>(point.getDistance());
            record.impulse += contact.normal * static_cast<float>(point.getAppliedImpulse());
            record.points.push_back(contact);
        }
        if (record.trigger && !overlapping) {
            continue;
        }
        currentContacts.push_back(std::move(record));
    }
    std::sort(currentContacts.begin(), currentContacts.end(), PairLess);
    // A pair may have several manifolds (compound children, several shapes): merge them.
    std::vector<ContactRecord> merged;
    merged.reserve(currentContacts.size());
    for (ContactRecord& record : currentContacts) {
        if (!merged.empty() && SamePair(merged.back(), record)) {
            merged.back().impulse += record.impulse;
            merged.back().points.insert(merged.back().points.end(), record.points.begin(),
                                        record.points.end());
        } else {
            merged.push_back(std::move(record));
        }
    }
    currentContacts.swap(merged);
}

void WorldState::DispatchContacts() {
    std::vector<PendingEvent> events;
    auto add = [&events](Phase phase, const ContactRecord& record) {
        events.push_back(PendingEvent{
            phase, record.trigger, Handle<Collider>(record.a->owner),
            Handle<Collider>(record.b->owner), VelocityOf(*record.a), VelocityOf(*record.b),
            record.impulse, phase == Phase::End ? std::vector<ContactPoint>{} : record.points});
    };
    size_t p = 0, c = 0;
    while (p < previousContacts.size() || c < currentContacts.size()) {
        if (c == currentContacts.size() ||
            (p < previousContacts.size() && PairLess(previousContacts[p], currentContacts[c]))) {
            add(Phase::End, previousContacts[p++]);
        } else if (p == previousContacts.size() ||
                   PairLess(currentContacts[c], previousContacts[p])) {
            add(Phase::Begin, currentContacts[c++]);
        } else {
            add(Phase::Stay, currentContacts[c++]);
            ++p;
        }
    }
    previousContacts.swap(currentContacts);
    currentContacts.clear();
    Scene* scene = stepScene ? stepScene : Scene::Current();
    if (!scene) {
        return;
    }
    for (const PendingEvent& event : events) {
        Collider* a = event.a.get();
        Collider* b = event.b.get();
        if (a && b) {
            Deliver(*scene, event, *a, *b, true, receiverScratch);
        }
        a = event.a.get();
        b = event.b.get();
        if (a && b) {
            Deliver(*scene, event, *b, *a, false, receiverScratch);
        }
    }
}

}  // namespace engine::detail
