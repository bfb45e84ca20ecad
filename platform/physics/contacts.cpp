// Contact and trigger events: Bullet keeps manifolds but no begin or end, so each step's
// touching pairs are compared with the previous step's. The records, their points and the
// events live in buffers the world keeps, so a steady step allocates nothing.
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_internal.h"

namespace engine {

// Reads through `gameObject` without a null check, so it may only be called on a filled-in
// Collision; a default-constructed one has no object.
const std::string& Collision::tag() const {
    return gameObject->tag();
}

}  // namespace engine

namespace engine::detail {
namespace {

// Orders records by the `order` of their first collider, then of their second: (1,5) comes before
// (2,3), and (2,3) before (2,4). Both the merging in CollectContacts and the step-to-step
// comparison in DispatchContacts rely on this ordering, so it has to stay the same for both.
bool PairLess(const ContactRecord& x, const ContactRecord& y) {
    return x.a->order != y.a->order ? x.a->order < y.a->order : x.b->order < y.b->order;
}

// Comparing the pointers in place is enough because CollectContacts stores the collider with the
// lower order as `a`, so one pair cannot appear as both (a,b) and (b,a).
bool SamePair(const ContactRecord& x, const ContactRecord& y) {
    return x.a == y.a && x.b == y.b;
}

Vector3 VelocityOf(const ColliderState& state) {
    // A controller's velocity takes precedence over an attached body's. A collider with neither
    // counts as still.
    if (state.controller) {
        return state.controllerVelocity;
    }
    if (state.attached) {
        return WorldState::StateOf(*state.attached).velocityBeforeStep;
    }
    return Vector3::zero();
}

// The contact call an event makes.
uint8_t CallOf(ContactPhase phase, bool trigger) {
    switch (phase) {
        case ContactPhase::Begin:
            return trigger ? kTriggerBeginCall : kCollisionBeginCall;
        case ContactPhase::Stay:
            return trigger ? kTriggerStayCall : kCollisionStayCall;
        case ContactPhase::End:
            // End leaves the switch and is answered by the final return, which gives every path a
            // value.
            break;
    }
    return trigger ? kTriggerEndCall : kCollisionEndCall;
}

// The components that take `call` for a collider's contacts, as handles, since each call may
// destroy or disable anything.
void AddReceivers(const GameObject& object, uint8_t call, std::vector<Component*>& scratch,
                  std::vector<Handle<Component>>& out) {
    object.GetComponents(scratch);
    for (Component* component : scratch) {
        // contactCalls() is a bit mask, so a component is listed only if it takes this particular
        // kind of call.
        if (component->contactCalls() & call) {
            out.emplace_back(component);
        }
    }
}
void Receivers(Collider& collider, uint8_t call, std::vector<Component*>& scratch,
               std::vector<Handle<Component>>& out) {
    out.clear();
    GameObject& own = collider.gameObject();
    AddReceivers(own, call, scratch, out);
    Rigidbody* body = collider.attachedRigidbody();
    // A body on the collider's own object is skipped here; otherwise that object's components
    // would be listed twice and called twice for one event.
    if (body && &body->gameObject() != &own) {
        AddReceivers(body->gameObject(), call, scratch, out);
    }
}

// Swaps the event's dependence on the collider states for handles, which can report that a
// collider is gone. It must run while both states are still alive, since it reads their `owner`;
// the flag makes later calls harmless, as they no longer touch the states.
void Arm(ContactEvent& event) {
    if (!event.armed) {
        event.a = Handle<Collider>(event.stateA->owner);
        event.b = Handle<Collider>(event.stateB->owner);
        event.armed = true;
    }
}

// Fills `collision` (its point list keeps its capacity from call to call).
void FillCollision(Collision& collision, Collider& self, Collider& other,
                   const Vector3& selfVelocity, const Vector3& otherVelocity,
                   const Vector3& impulse, const ContactPoint* points, uint32_t count, bool flip) {
    collision.collider = &other;
    collision.rigidbody = other.attachedRigidbody();
    collision.gameObject =
        collision.rigidbody ? &collision.rigidbody->gameObject() : &other.gameObject();
    collision.transform = &collision.gameObject->transform();
    collision.relativeVelocity = otherVelocity - selfVelocity;
    // Stored impulses and normals are from a's point of view, pointing towards a. For b both are
    // negated: a normal of (0,1,0) seen by a becomes (0,-1,0) for b.
    collision.impulse = flip ? -impulse : impulse;
    collision.contacts.clear();
    for (uint32_t i = 0; i < count; ++i) {
        ContactPoint seen = points[i];
        seen.normal = flip ? -points[i].normal : points[i].normal;
        seen.thisCollider = &self;
        seen.otherCollider = &other;
        collision.contacts.push_back(seen);
    }
}

}  // namespace

// Covers the same objects as Receivers, the collider's own and its body's, but only combines their
// masks instead of building a list. Keep the two in step: a receiver missed here would make
// DispatchContacts skip its event.
uint8_t CallsHeardBy(const Collider& collider) {
    const GameObject& own = collider.gameObject();
    uint8_t calls = own.contactCalls();
    const Rigidbody* body = collider.attachedRigidbody();
    if (body && &body->gameObject() != &own) {
        calls |= body->gameObject().contactCalls();
    }
    return calls;
}

void WorldState::CollectContacts() {
    currentContacts.clear();
    gatheredPoints.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const int count = manifold->getNumContacts();
        // Bullet can keep a manifold for a pair whose bounds are close while the shapes have no
        // contact points.
        if (count == 0) {
            continue;
        }
        // The first point's child indices decide which colliders the whole manifold is credited
        // to.
        const btManifoldPoint& first = manifold->getContactPoint(0);
        ColliderState* a = Resolve(manifold->getBody0(), first.m_index0);
        ColliderState* b = Resolve(manifold->getBody1(), first.m_index1);
        if (!a || !b || a == b) {
            continue;
        }
        ContactRecord record;
        record.trigger = a->trigger || b->trigger;
        // Pairs without a dynamic side are reported only when one of them is a trigger.
        if (!record.trigger && !a->Dynamic() && !b->Dynamic()) {
            continue;
        }
        // Puts the lower order first whichever way round Bullet lists the bodies. With orders 7
        // and 3, `swap` is true and the collider of order 3 becomes `a`, so the pair compares
        // equal from step to step.
        const bool swap = a->order > b->order;
        record.a = swap ? b : a;
        record.b = swap ? a : b;
        record.firstPoint = static_cast<uint32_t>(gatheredPoints.size());
        record.pointCount = static_cast<uint32_t>(count);
        // Bullet's normal points from body 1 towards body 0; ours from b towards a.
        const float towardsA = swap ? -1.0f : 1.0f;
        bool overlapping = false;
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Manifold points can have a positive distance, meaning the surfaces are near but
            // apart. One point at zero or below is enough to count as overlapping.
            overlapping = overlapping || point.getDistance() <= 0.0f;
            ContactPoint contact;
            // The reported point is midway between the two surfaces' own contact points.
            contact.point =
                (FromBt(point.getPositionWorldOnA()) + FromBt(point.getPositionWorldOnB())) * 0.5f;
            contact.normal = FromBt(point.m_normalWorldOnB) * towardsA;
            contact.separation = static_cast<float>(point.getDistance());
            // Sums the impulses along the contact normals, directed towards `a`; friction impulses
            // are not included.
            record.impulse += contact.normal * static_cast<float>(point.getAppliedImpulse());
            gatheredPoints.push_back(contact);
        }
        // A trigger that is merely near is dropped, and its points are taken back off the end.
        // With firstPoint 12 and 4 points added, the list shrinks from 16 to 12 again. Solid
        // contacts are kept even when all separations are positive.
        if (record.trigger && !overlapping) {
            gatheredPoints.resize(record.firstPoint);
            continue;
        }
        currentContacts.push_back(record);
    }
    // Sorting brings records of one pair next to each other, which the merge below needs because
    // it only looks at the last merged record.
    std::sort(currentContacts.begin(), currentContacts.end(), PairLess);
    // A pair may have several manifolds (compound children, several shapes): merge them, each
    // pair's points side by side.
    mergedContacts.clear();
    contactPoints.clear();
    for (const ContactRecord& record : currentContacts) {
        if (mergedContacts.empty() || !SamePair(mergedContacts.back(), record)) {
            mergedContacts.push_back(record);
            // The copied record still indexes `gatheredPoints`, so its range is restarted in
            // `contactPoints`. The count starts at zero and grows below: manifolds of 4 and 2
            // points end as one record with 6.
            mergedContacts.back().firstPoint = static_cast<uint32_t>(contactPoints.size());
            mergedContacts.back().pointCount = 0;
        } else {
            mergedContacts.back().impulse += record.impulse;
        }
        const auto from = gatheredPoints.begin() + record.firstPoint;
        contactPoints.insert(contactPoints.end(), from, from + record.pointCount);
        mergedContacts.back().pointCount += record.pointCount;
    }
    currentContacts.swap(mergedContacts);
}

// Walks two sorted lists together to turn them into events. With previous pairs (1,2), (1,5) and
// current pairs (1,5), (3,4), it yields End for (1,2), Stay for (1,5) and Begin for (3,4). All
// events are built before the first callback runs, so callbacks cannot alter the velocities or
// phases of those still waiting.
void WorldState::DispatchContacts() {
    std::vector<ContactEvent>& events = eventScratch;
    events.clear();
    auto add = [&events](ContactPhase phase, const ContactRecord& record) {
        // An ended pair comes from the previous step, and its point range refers to a
        // `contactPoints` that has since been refilled, so it is emptied.
        const bool withPoints = phase != ContactPhase::End;
        ContactEvent& event = events.emplace_back();
        event.phase = phase;
        event.trigger = record.trigger;
        event.stateA = record.a;
        event.stateB = record.b;
        event.velocityA = VelocityOf(*record.a);
        event.velocityB = VelocityOf(*record.b);
        event.impulse = record.impulse;
        event.firstPoint = withPoints ? record.firstPoint : 0u;
        event.pointCount = withPoints ? record.pointCount : 0u;
    };
    size_t p = 0, c = 0;
    while (p < previousContacts.size() || c < currentContacts.size()) {
        if (c == currentContacts.size() ||
            (p < previousContacts.size() && PairLess(previousContacts[p], currentContacts[c]))) {
            add(ContactPhase::End, previousContacts[p++]);
        } else if (p == previousContacts.size() ||
                   PairLess(currentContacts[c], previousContacts[p])) {
            add(ContactPhase::Begin, currentContacts[c++]);
        } else {
            // Stay uses the current record, so the points and impulse are this step's.
            add(ContactPhase::Stay, currentContacts[c++]);
            ++p;
        }
    }
    // Done before delivery, so this step's pairs become the baseline even when there is no scene
    // and the events are dropped.
    previousContacts.swap(currentContacts);
    currentContacts.clear();
    Scene* scene = stepScene ? stepScene : Scene::Current();
    if (!scene) {
        return;
    }
    delivering = true;
    // The index is a member so that ArmWaitingEvents, reached from inside a callback, knows which
    // events are still to come.
    for (nextEvent = 0; nextEvent < events.size(); ++nextEvent) {
        ContactEvent& waiting = events[nextEvent];
        const uint8_t call = CallOf(waiting.phase, waiting.trigger);
        // Unarmed, the states are alive: no collider has left the world since delivery began.
        if (!waiting.armed &&
            !((CallsHeardBy(*waiting.stateA->owner) | CallsHeardBy(*waiting.stateB->owner)) &
              call)) {
            continue;
        }
        // Handles are made only for events someone listens to, sparing the rest the cost.
        Arm(waiting);
        const ContactEvent event = waiting;  // a copy: callbacks may add colliders
        Collider* a = event.a.get();
        Collider* b = event.b.get();
        if (a && b && (CallsHeardBy(*a) & call)) {
            Deliver(*scene, event, *a, *b, true);
        }
        // Looked up again because the callbacks on a's side may have destroyed either collider or
        // changed who listens.
        a = event.a.get();
        b = event.b.get();
        if (a && b && (CallsHeardBy(*b) & call)) {
            Deliver(*scene, event, *b, *a, false);
        }
    }
    delivering = false;
}

// Has to be called before a collider's state goes away during delivery, since Arm still reads it.
// Outside delivery no events are waiting and it does nothing.
void WorldState::ArmWaitingEvents() {
    if (!delivering) {
        return;
    }
    for (size_t i = nextEvent; i < eventScratch.size(); ++i) {
        Arm(eventScratch[i]);
    }
}

void WorldState::Deliver(Scene& scene, const ContactEvent& event, Collider& self, Collider& other,
                         bool selfIsA) {
    std::vector<Handle<Component>>& receivers = receiverScratch;
    // The receivers are fixed before the first call, so a component added by a callback does not
    // get this event.
    Receivers(self, CallOf(event.phase, event.trigger), componentScratch, receivers);
    if (event.trigger) {
        Handle<Collider> otherHandle(other);
        for (const Handle<Component>& handle : receivers) {
            Component* component = handle.get();
            // Checked before each call, as an earlier receiver may have destroyed this component
            // or the other collider.
            if (!component || !otherHandle) {
                continue;
            }
            ++contactCallsMade;
            switch (event.phase) {
                case ContactPhase::Begin:
                    scene.Guarded(*component, "OnTriggerBegin",
                                  [&] { component->OnTriggerBegin(*otherHandle); });
                    break;
                case ContactPhase::Stay:
                    scene.Guarded(*component, "OnTriggerStay",
                                  [&] { component->OnTriggerStay(*otherHandle); });
                    break;
                case ContactPhase::End:
                    scene.Guarded(*component, "OnTriggerEnd",
                                  [&] { component->OnTriggerEnd(*otherHandle); });
                    break;
            }
        }
        return;
    }
    Collision& collision = collisionScratch;
    // For an End event this is the start of the buffer with a count of zero, so nothing is read
    // through it.
    const ContactPoint* points = contactPoints.data() + event.firstPoint;
    if (selfIsA) {
        FillCollision(collision, self, other, event.velocityA, event.velocityB, event.impulse,
                      points, event.pointCount, false);
    } else {
        // Seen from b, the velocities trade places and the normals and impulse are flipped.
        FillCollision(collision, self, other, event.velocityB, event.velocityA, event.impulse,
                      points, event.pointCount, true);
    }
    for (const Handle<Component>& handle : receivers) {
        Component* component = handle.get();
        if (!component) {
            continue;
        }
        ++contactCallsMade;
        switch (event.phase) {
            case ContactPhase::Begin:
                scene.Guarded(*component, "OnCollisionBegin",
                              [&] { component->OnCollisionBegin(collision); });
                break;
            case ContactPhase::Stay:
                scene.Guarded(*component, "OnCollisionStay",
                              [&] { component->OnCollisionStay(collision); });
                break;
            case ContactPhase::End:
                scene.Guarded(*component, "OnCollisionEnd",
                              [&] { component->OnCollisionEnd(collision); });
                break;
        }
    }
}

}  // namespace engine::detail
