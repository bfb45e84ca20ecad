#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/wheel_collider.h"

namespace engine {
namespace detail {
namespace {

// Layers of a Bullet object, whether it moves and the body it belongs to.
struct ObjectInfo {
    uint32_t layers = 0;
    bool movable = false;
    const Rigidbody* body = nullptr;
    bool known = false;
    const ColliderState* collider = nullptr;  // when the object is one collider's own
    bool reports = false;  // a trigger or a simulated body: its pairs can be reported
    bool trigger = false;
    bool hears = false;  // some component hears its trigger contacts
};

ObjectInfo InfoOf(const btCollisionObject& object) {
    ObjectInfo info;
    if (object.getUserIndex() == kColliderObject) {
        const auto* state = static_cast<const ColliderState*>(object.getUserPointer());
        info = {1u << state->layer, state->Movable(), state->attached,  true, state,
                state->trigger,     state->trigger,   state->hears != 0};
    } else if (object.getUserIndex() == kBodyObject) {
        // A body without solid colliders (a bone whose collider is a trigger) touches nothing;
        // it is filtered again when a collider joins it.
        const auto* body = static_cast<const BodyState*>(object.getUserPointer());
        info = {body->layers,       true,  body->owner,     !body->colliders.empty(), nullptr,
                !body->isKinematic, false, body->hears != 0};
    }
    return info;
}

// Broadphase pairs: at least one side moves, one side is a trigger or a simulated body (no
// other pair is solved or reported: a kinematic capsule on the ground costs nothing), some
// component hears a trigger pair (an animated bone's hit trigger against the ground or the
// other bones is never tested), not two parts of one body, and the layer matrix lets some
// layer of one meet some layer of the other. A body switched between kinematic and simulated leaves
// and rejoins the world, so its pairs are found again.
struct LayerFilter : btOverlapFilterCallback {
    const WorldState& world;
    explicit LayerFilter(const WorldState& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override {
        const ObjectInfo a = InfoOf(*static_cast<btCollisionObject*>(proxy0->m_clientObject));
        const ObjectInfo b = InfoOf(*static_cast<btCollisionObject*>(proxy1->m_clientObject));
        if (!a.known || !b.known) {
            return false;
        }
        if ((!a.movable && !b.movable) || (!a.reports && !b.reports)) {
            return false;
        }
        if ((a.trigger || b.trigger) && !a.hears && !b.hears) {
            return false;
        }
        if (a.body && a.body == b.body) {
            return false;
        }
        if (a.collider && b.collider && a.collider->IgnoresPair(*b.collider)) {
            return false;
        }
        for (uint32_t layers = a.layers; layers; layers &= layers - 1) {
            const int layer = __builtin_ctz(layers);
            if (world.matrix[layer] & b.layers) {
                return true;
            }
        }
        return false;
    }
};

// Compound children of different layers, and pairs told to ignore each other, are filtered
// one pair of shapes at a time.
bool ChildShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* stateA = static_cast<const ColliderState*>(a->getUserPointer());
    const auto* stateB = static_cast<const ColliderState*>(b->getUserPointer());
    if (!stateA || !stateB || !stateA->world) {
        return true;
    }
    return stateA->world->LayersCollide(stateA->layer, stateB->layer) &&
           !stateA->IgnoresPair(*stateB);
}

// Removes broadphase pairs that the filter no longer allows.
struct RemoveRefused : btOverlapCallback {
    const LayerFilter& filter;
    explicit RemoveRefused(const LayerFilter& f) : filter(f) {}
    bool processOverlap(btBroadphasePair& pair) override {
        return !filter.needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
    }
};

// Metres of room around a moving static collider's broadphase box.
constexpr float kMovingStaticRoom = 0.25f;
// The same for what moves while awake (animated bones and their triggers, controllers): an
// animated limb swings faster than an agent walks.
constexpr float kAwakeRoom = 0.5f;
// Beyond this many simulated bodies and moving triggers, a moved collider's pairs are searched
// in the broadphase trees: testing every one would cost more.
constexpr size_t kMostListedPartners = 64;

// The box Bullet gives a shape in the broadphase: its own box grown by the distance at which
// contacts start.
void ContactBox(const btCollisionShape& shape, const btTransform& frame, btVector3& low,
                btVector3& high) {
    shape.getAabb(frame, low, high);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    low -= threshold;
    high += threshold;
}

bool BoxInside(const btVector3& low, const btVector3& high, const btVector3& outerLow,
               const btVector3& outerHigh) {
    for (int axis = 0; axis < 3; ++axis) {
        if (low[axis] < outerLow[axis] || high[axis] > outerHigh[axis]) {
            return false;
        }
    }
    return true;
}

int DepthOf(const Transform& transform) {
    int depth = 0;
    for (const Transform* t = transform.parent(); t; t = t->parent()) {
        ++depth;
    }
    return depth;
}

bool LiesUnder(const Transform& t, const Transform& root) {
    return t.IsChildOf(root);
}

float Volume(const ColliderState& state) {
    btVector3 low, high;
    state.shape->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 size = high - low;
    return std::max(static_cast<float>(size.x() * size.y() * size.z()), 1e-9f);
}

}  // namespace

void WorldState::RemoveRefusedPairs() {
    RemoveRefused remove(static_cast<const LayerFilter&>(*filter));
    broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&remove, &dispatcher);
}

bool ColliderState::Movable() const {
    return controller || attached != nullptr;
}

bool ColliderState::Dynamic() const {
    return attached && !WorldState::StateOf(*attached).isKinematic && !trigger;
}

Transform& BodyState::transform() const {
    return owner->transform();
}

WorldState::WorldState(PhysicsWorld& owner)
    : owner(owner),
      dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration) {
    matrix.fill(0xFFFFFFFFu);
    filter = std::make_unique<LayerFilter>(*this);
    world.getPairCache()->setOverlapFilterCallback(filter.get());
    world.setGravity(ToBt(gravity));
    // Bullet would recompute every static object's box each step; ours are placed when they
    // move (PlaceObject, TeleportBody), so only awake objects need Bullet's update.
    world.setForceUpdateAllAabbs(false);
    gCompoundChildShapePairCallback = &ChildShapesCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
    querySphere = std::make_unique<btSphereShape>(0.5);
    queryObject = std::make_unique<btCollisionObject>();
    queryObject->setCollisionShape(querySphere.get());
}

WorldState::~WorldState() {
    // Components outlive the world only when the world goes first; cut them loose.
    while (!joints.empty()) {
        RemoveJoint(*joints.back()->owner);
    }
    while (!wheels.empty()) {
        RemoveWheel(*wheels.back()->owner);
    }
    while (!colliders.empty()) {
        RemoveCollider(*colliders.back()->owner);
    }
    while (!bodies.empty()) {
        RemoveBody(*bodies.back()->owner);
    }
}

uint32_t WorldState::LayersOf(const btCollisionObject& object) const {
    return InfoOf(object).layers;
}

ColliderState* WorldState::Resolve(const btCollisionObject* object, int childIndex) const {
    if (!object) {
        return nullptr;
    }
    if (object->getUserIndex() == kColliderObject) {
        return static_cast<ColliderState*>(object->getUserPointer());
    }
    if (object->getUserIndex() != kBodyObject) {
        return nullptr;
    }
    const auto* body = static_cast<const BodyState*>(object->getUserPointer());
    if (body->colliders.empty()) {
        return nullptr;
    }
    if (childIndex >= 0 && childIndex < static_cast<int>(body->colliders.size())) {
        return body->colliders[childIndex];
    }
    return body->colliders.front();
}

// ---- Registration ---------------------------------------------------------------------

void WorldState::AddCollider(Collider& collider) {
    ColliderState& state = *collider.state_;
    if (state.world) {
        return;
    }
    state.owner = &collider;
    state.world = this;
    state.order = collider.instanceId();
    state.controller = dynamic_cast<CharacterController*>(&collider) != nullptr;
    BuildShape(state);
    colliders.push_back(&state);
    state.watchKey = WatchPose(collider.transform());
    watchers[state.watchKey].colliders.push_back(&state);
    Attach(state);
}

void WorldState::RemoveCollider(Collider& collider) {
    ColliderState& state = *collider.state_;
    if (state.world != this) {
        return;
    }
    ArmWaitingEvents();
    Detach(state);
    colliders.erase(std::find(colliders.begin(), colliders.end(), &state));
    std::erase(watchers[state.watchKey].colliders, &state);
    UnwatchPose(state.watchKey);
    state.shape.reset();
    state.meshArray.reset();
    state.world = nullptr;
}

void WorldState::AddBody(Rigidbody& rigidbody) {
    ++queryVersion;
    BodyState& body = *rigidbody.state_;
    if (body.world) {
        return;
    }
    body.owner = &rigidbody;
    body.world = this;
    body.compound = std::make_unique<btCompoundShape>(true, 4);
    const btVector3 inertia(1, 1, 1);
    btRigidBody::btRigidBodyConstructionInfo info(rigidbody.mass, nullptr, body.compound.get(),
                                                  inertia);
    body.body = std::make_unique<btRigidBody>(info);
    body.body->setUserIndex(kBodyObject);
    body.body->setUserPointer(&body);
    body.body->setFlags(body.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.depth = DepthOf(rigidbody.transform());
    body.mass = rigidbody.mass;
    body.drag = rigidbody.drag;
    body.angularDrag = rigidbody.angularDrag;
    body.useGravity = rigidbody.useGravity;
    body.isKinematic = rigidbody.isKinematic;
    body.constraints = rigidbody.constraints;
    body.maxAngularVelocity = rigidbody.maxAngularVelocity;
    body.canSleep = rigidbody.canSleep;
    bodies.push_back(&body);
    ++wheelLinksVersion;
    SortBodies();
    ApplyBodySettings(body);
    UpdateMassProperties(body);
    body.body->setLinearVelocity(ToBt(body.velocity));
    body.body->setAngularVelocity(ToBt(body.angularVelocity));
    world.addRigidBody(body.body.get());
    body.seenStamp = rigidbody.transform().changeStamp();
    body.watchKey = WatchPose(rigidbody.transform());
    watchers[body.watchKey].body = &body;
    ReattachUnder(rigidbody.transform());
    RefreshJoints();
}

void WorldState::RemoveBody(Rigidbody& rigidbody) {
    ++queryVersion;
    BodyState& body = *rigidbody.state_;
    if (body.world != this) {
        return;
    }
    ArmWaitingEvents();
    body.velocity = FromBt(body.body->getLinearVelocity());
    body.angularVelocity = FromBt(body.body->getAngularVelocity());
    body.world = nullptr;  // no longer a candidate for joints and colliders
    RefreshJoints();
    world.removeRigidBody(body.body.get());
    bodies.erase(std::find(bodies.begin(), bodies.end(), &body));
    watchers[body.watchKey].body = nullptr;
    UnwatchPose(body.watchKey);
    ++wheelLinksVersion;
    std::vector<ColliderState*> moving = body.colliders;
    moving.insert(moving.end(), body.triggers.begin(), body.triggers.end());
    for (ColliderState* state : moving) {
        Detach(*state);
        Attach(*state);
    }
    body.body.reset();
    body.compound.reset();
    body.colliders.clear();
    body.triggers.clear();
}

// ---- Attachment -----------------------------------------------------------------------

namespace {
Rigidbody* NearestBodyInWorld(const Collider& collider, const WorldState& world) {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        Rigidbody* rigidbody = t->gameObject().GetComponent<Rigidbody>();
        if (rigidbody && WorldState::StateOf(*rigidbody).world == &world) {
            return rigidbody;
        }
    }
    return nullptr;
}
}  // namespace

void WorldState::Attach(ColliderState& state) {
    ++queryVersion;
    Collider& collider = *state.owner;
    state.layer = collider.gameObject().layer();
    state.trigger = collider.isTrigger;
    state.friction = collider.friction;
    state.bounciness = collider.bounciness;
    state.attached = state.controller ? nullptr : NearestBodyInWorld(collider, *this);
    state.hears = CallsHeardBy(collider) & kTriggerCalls;
    if (state.hears) {
        hearingColliders.push_back(&state);
    }
    state.seenStamp = collider.transform().changeStamp();
    if (state.attached && !state.trigger) {
        BodyState& body = *state.attached->state_;
        state.body = &body;
        body.colliders.push_back(&state);
        RebuildBody(body);
        return;
    }
    state.object = std::make_unique<btCollisionObject>();
    state.ForgetLeafRoom();
    state.object->setUserIndex(kColliderObject);
    state.object->setUserPointer(&state);
    state.object->setCollisionShape(state.shape.get());
    state.object->setFriction(state.friction);
    state.object->setRestitution(state.bounciness);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (state.controller || state.attached) {
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    if (state.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    state.object->setCollisionFlags(flags);
    if (state.trigger || state.controller || state.attached) {
        state.object->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        state.object->forceActivationState(ISLAND_SLEEPING);
    }
    PlaceObject(state);
    world.addCollisionObject(state.object.get(), btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
    triggerControllers += state.controller && state.trigger ? 1 : 0;
    if (state.attached) {
        BodyState& body = *state.attached->state_;
        body.triggers.push_back(&state);
        body.layers |= 1u << state.layer;
        UpdateMassProperties(body);
    }
}

void WorldState::Detach(ColliderState& state) {
    ++queryVersion;
    auto forget = [&state](std::vector<ContactRecord>& records) {
        std::erase_if(records, [&state](const ContactRecord& record) {
            return record.a == &state || record.b == &state;
        });
    };
    forget(previousContacts);
    forget(currentContacts);
    std::erase(hearingColliders, &state);
    if (state.object) {
        triggerControllers -= state.controller && state.trigger ? 1 : 0;
        world.removeCollisionObject(state.object.get());
        state.object.reset();
    }
    if (state.attached && state.attached->state_) {
        std::erase(state.attached->state_->triggers, &state);
    }
    if (state.body) {
        BodyState& body = *state.body;
        std::erase(body.colliders, &state);
        state.body = nullptr;
        if (body.world) {
            RebuildBody(body);
        }
    }
    state.attached = nullptr;
    state.childIndex = -1;
}

void WorldState::ReattachUnder(const Transform& root) {
    for (ColliderState* state : std::vector<ColliderState*>(colliders)) {
        if (LiesUnder(state->owner->transform(), root)) {
            Detach(*state);
            Attach(*state);
        }
    }
}

// ---- Bodies ---------------------------------------------------------------------------

namespace {
// The body's frame: the object's pose moved to the centre of mass.
btTransform BodyFrame(const BodyState& body) {
    const Transform& t = body.transform();
    const Quaternion rotation = t.rotation();
    return ToBt(t.position() + rotation * body.centerOfMass, rotation);
}

// A controller's capsule stays upright whatever its object's rotation.
btTransform ColliderFrame(const ColliderState& state) {
    const Collider& collider = *state.owner;
    const Transform& t = collider.transform();
    return ToBt(t.TransformPoint(collider.center),
                state.controller ? Quaternion::identity() : t.rotation());
}
}  // namespace

void WorldState::RebuildBody(BodyState& body) {
    ++queryVersion;
    btCompoundShape& compound = *body.compound;
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
    std::sort(body.colliders.begin(), body.colliders.end(),
              [](const ColliderState* a, const ColliderState* b) { return a->order < b->order; });
    body.layers = 0;
    body.hears = 0;
    for (size_t i = 0; i < body.colliders.size(); ++i) {
        body.colliders[i]->childIndex = static_cast<int>(i);
        body.layers |= 1u << body.colliders[i]->layer;
        body.hears |= body.colliders[i]->hears;
        compound.addChildShape(btTransform::getIdentity(), body.colliders[i]->shape.get());
    }
    for (ColliderState* trigger : body.triggers) {
        body.layers |= 1u << trigger->layer;
    }
    if (!body.colliders.empty()) {
        body.body->setFriction(body.colliders.front()->friction);
        body.body->setRestitution(body.colliders.front()->bounciness);
    }
    if (body.shapeless != body.colliders.empty()) {
        ApplyActivation(body);
    }
    UpdateMassProperties(body);
    if (body.body->getBroadphaseHandle()) {
        RefreshFilter(*body.body);
    }
}

void WorldState::UpdateMassProperties(BodyState& body) {
    ++queryVersion;
    Rigidbody& rigidbody = *body.owner;
    const Vector3 previousCenter = body.centerOfMass;
    if (!body.centerOfMassSet) {
        Vector3 weighted;
        float total = 0.0f;
        const Transform& t = rigidbody.transform();
        const Quaternion inverse = Quaternion::Inverse(t.rotation());
        // From the solid colliders; a body with none (a ragdoll bone whose collider is a
        // trigger while animated) takes its triggers, so that switching the collider between
        // trigger and solid leaves the body's frame, and so its joints, where they were.
        auto add = [&](const ColliderState* state) {
            const float volume = Volume(*state);
            const Vector3 centre = state->owner->transform().TransformPoint(state->owner->center);
            weighted += inverse * (centre - t.position()) * volume;
            total += volume;
        };
        const std::vector<ColliderState*>& shapes =
            body.colliders.empty() ? body.triggers : body.colliders;
        std::for_each(shapes.begin(), shapes.end(), add);
        body.centerOfMass = total > 0.0f ? weighted / total : Vector3::zero();
    }
    const btTransform frame = BodyFrame(body);
    const btTransform inverseFrame = frame.inverse();
    btCompoundShape& compound = *body.compound;
    for (size_t i = 0; i < body.colliders.size(); ++i) {
        compound.updateChildTransform(static_cast<int>(i),
                                      inverseFrame * ColliderFrame(*body.colliders[i]), false);
    }
    compound.recalculateLocalAabb();
    btVector3 inertia(0, 0, 0);
    if (body.isKinematic) {
        body.body->setMassProps(0, inertia);
    } else {
        if (compound.getNumChildShapes() > 0) {
            compound.calculateLocalInertia(body.mass, inertia);
        } else {
            inertia = btVector3(1, 1, 1) * (0.1f * body.mass);
        }
        body.body->setMassProps(body.mass, inertia);
    }
    body.body->updateInertiaTensor();
    // Fast bodies (bullets) are swept with a sphere inside their thinnest extent whenever a
    // step moves them further than that (see ClampFastBodies).
    body.sweepRadius = 0.0f;
    if (compound.getNumChildShapes() > 0) {
        btVector3 low, high;
        compound.getAabb(btTransform::getIdentity(), low, high);
        const btVector3 half = (high - low) * 0.5f;
        body.sweepRadius =
            std::max(static_cast<float>(std::min({half.x(), half.y(), half.z()})), 0.001f) * 0.8f;
    }
    body.body->setWorldTransform(frame);
    body.body->setInterpolationWorldTransform(frame);
    body.body->setCenterOfMassTransform(frame);
    if (body.body->getBroadphaseHandle()) {
        world.updateSingleAabb(body.body.get());
        if (body.centerOfMass != previousCenter) {
            ResetJointsOf(body);
        }
    }
}

void WorldState::ApplyBodySettings(BodyState& body) {
    btRigidBody& rb = *body.body;
    const bool kinematic = body.isKinematic;
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    rb.setCollisionFlags(flags);
    rb.setDamping(1.0f - std::exp(-body.drag), 1.0f - std::exp(-body.angularDrag));
    rb.setGravity(body.useGravity && !kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    const RigidbodyConstraints c = body.constraints;
    auto free = [c](RigidbodyConstraints flag) { return HasFlag(c, flag) ? 0.0f : 1.0f; };
    rb.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                 free(RigidbodyConstraints::FreezePositionY),
                                 free(RigidbodyConstraints::FreezePositionZ)));
    rb.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                  free(RigidbodyConstraints::FreezeRotationY),
                                  free(RigidbodyConstraints::FreezeRotationZ)));
    rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
    rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
    ApplyActivation(body);
    rb.activate(true);
}

// A kinematic body without solid colliders (an animated ragdoll bone whose collider is a
// trigger) touches nothing: Bullet keeps measuring its velocity from its moves (a ragdoll
// starts with it) but leaves its broadphase box alone, which it would otherwise move with
// every animated pose.
void WorldState::ApplyActivation(BodyState& body) {
    btRigidBody& rb = *body.body;
    body.shapeless = body.colliders.empty();
    const int state = rb.getActivationState();
    if (body.isKinematic && body.shapeless) {
        rb.forceActivationState(DISABLE_SIMULATION);
    } else if (body.isKinematic || !body.canSleep || !sleepingAllowed) {
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else if (state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION) {
        rb.forceActivationState(ACTIVE_TAG);
    }
}

bool BodyState::Untouchable() const {
    return isKinematic && shapeless;
}

void WorldState::TeleportBody(BodyState& body) {
    ++queryVersion;
    const btTransform frame = BodyFrame(body);
    body.body->setWorldTransform(frame);
    if (!body.isKinematic) {
        body.body->setInterpolationWorldTransform(frame);
    }
    body.body->activate(true);
    // An untouchable body's box is placed again when a solid collider joins it.
    if (body.isKinematic && !body.Untouchable()) {
        PlaceAwakeObject(*body.body);
    } else if (!body.isKinematic) {
        world.updateSingleAabb(body.body.get());
    }
    for (ColliderState* trigger : body.triggers) {
        PlaceObject(*trigger);
        trigger->seenStamp = trigger->owner->transform().changeStamp();
    }
}

// What its transform moves while awake (an animated bone, its trigger, a controller's
// capsule) gets a broadphase box with room around it, as a moving static collider does, so
// that most moves leave the tree and its pairs alone. Bullet refreshes an awake object's own
// box each step, but a box inside the tree's leaf changes neither the leaf nor the pairs.
void WorldState::PlaceAwakeObject(btCollisionObject& object) {
    ++queryVersion;
    auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
    if (!proxy || !proxy->leaf) {
        world.updateSingleAabb(&object);
        return;
    }
    btVector3 low, high;
    ContactBox(*object.getCollisionShape(), object.getWorldTransform(), low, high);
    const btDbvtVolume& leaf = proxy->leaf->volume;
    if (!BoxInside(low, high, leaf.Mins(), leaf.Maxs())) {
        const auto* state = object.getUserIndex() == kColliderObject
                                ? static_cast<const ColliderState*>(object.getUserPointer())
                                : nullptr;
        MoveLeaf(*proxy, low, high, kAwakeRoom, state ? SearchFor(*state) : PairSearch::Trees);
    }
    broadphase.setAabb(proxy, low, high, &dispatcher);
}

// What the filter lets a collider's own object pair with, and so where its moved leaf's new
// pairs are looked for.
WorldState::PairSearch WorldState::SearchFor(const ColliderState& state) const {
    if (state.trigger) {
        // A trigger nobody hears on its side pairs only with what hears trigger calls.
        return !state.hears && hearingColliders.size() <= kMostListedPartners ? PairSearch::Hearing
                                                                              : PairSearch::Trees;
    }
    // A solid collider without a body pairs only with simulated bodies and moving triggers.
    return !state.Movable() && partnersListed ? PairSearch::Partners : PairSearch::Trees;
}

void WorldState::MoveLeaf(btDbvtProxy& proxy, const btVector3& low, const btVector3& high,
                          float room, PairSearch search) {
    const btVector3 margin(room, room, room);
    if (proxy.stage == btDbvtBroadphase::STAGECOUNT) {
        // Among the resting leaves Bullet would take it out and put it among the moving ones,
        // and back two steps later; moved where it is, it stays until it moves again.
        btDbvtVolume volume = btDbvtVolume::FromMM(low - margin, high + margin);
        broadphase.m_sets[btDbvtBroadphase::FIXED_SET].update(proxy.leaf, volume);
        proxy.m_aabbMin = low - margin;
        proxy.m_aabbMax = high + margin;
        broadphase.m_needcleanup = true;  // pairs the leaf has left are dropped in time
        if (search == PairSearch::Trees) {
            FindPairsOf(*static_cast<btCollisionObject*>(proxy.m_clientObject));
        }
    } else {
        broadphase.m_deferedcollide = search != PairSearch::Trees;
        broadphase.setAabb(&proxy, low - margin, high + margin, &dispatcher);
        broadphase.m_deferedcollide = false;
    }
    if (search == PairSearch::Partners) {
        for (btDbvtProxy* partner : pairPartners) {
            PairIfOverlapping(proxy, *partner);
        }
    } else if (search == PairSearch::Hearing) {
        for (const ColliderState* hearing : hearingColliders) {
            btCollisionObject* object = hearing->object ? hearing->object.get()
                                        : hearing->body ? hearing->body->body.get()
                                                        : nullptr;
            if (auto* other =
                    object ? static_cast<btDbvtProxy*>(object->getBroadphaseHandle()) : nullptr) {
                PairIfOverlapping(proxy, *other);
            }
        }
    }
}

void WorldState::PairIfOverlapping(btDbvtProxy& a, btDbvtProxy& b) {
    if (&a == &b || !Intersect(a.leaf->volume, b.leaf->volume)) {
        return;
    }
    // Bullet's own tree search adds its pairs lower id first.
    const bool ordered = a.m_uniqueId < b.m_uniqueId;
    broadphase.getOverlappingPairCache()->addOverlappingPair(ordered ? &a : &b, ordered ? &b : &a);
}

void WorldState::RefreshFilter(btCollisionObject& object) {
    ++queryVersion;
    auto* rb = btRigidBody::upcast(&object);
    if (rb && object.getUserIndex() == kBodyObject) {
        world.removeRigidBody(rb);
        world.addRigidBody(rb);
    } else {
        world.removeCollisionObject(&object);
        world.addCollisionObject(&object, btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
        if (object.getUserIndex() == kColliderObject) {
            static_cast<ColliderState*>(object.getUserPointer())->ForgetLeafRoom();
        }
    }
}

void WorldState::RefreshHearing() {
    const uint64_t version = GameObject::contactCallsVersion();
    if (version == contactCallsSeen) {
        return;
    }
    contactCallsSeen = version;
    bool lost = false;
    auto took = [&lost](uint8_t before, uint8_t now) {
        lost = lost || (before && !now);
        return !before && now;
    };
    for (ColliderState* state : colliders) {
        const uint8_t now = CallsHeardBy(*state->owner) & kTriggerCalls;
        const uint8_t before = state->hears;
        if (now == before) {
            continue;
        }
        state->hears = now;
        if (!before) {
            hearingColliders.push_back(state);
        } else if (!now) {
            std::erase(hearingColliders, state);
        }
        if (state->body) {
            BodyState& body = *state->body;
            const uint8_t bodyBefore = body.hears;
            body.hears = 0;
            for (const ColliderState* child : body.colliders) {
                body.hears |= child->hears;
            }
            if (took(bodyBefore, body.hears)) {
                FindPairsOf(*body.body);
            }
        } else if (state->object && took(before, now)) {
            FindPairsOf(*state->object);
        }
    }
    if (lost) {
        RemoveRefusedPairs();
    }
}

void WorldState::FindPairsOf(btCollisionObject& object) {
    auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
    if (!proxy || !proxy->leaf) {
        return;
    }
    struct PairFinder : btBroadphaseAabbCallback {
        btBroadphaseProxy* own;
        btOverlappingPairCache& pairs;
        PairFinder(btBroadphaseProxy* o, btOverlappingPairCache& p) : own(o), pairs(p) {}
        bool process(const btBroadphaseProxy* other) override {
            if (other != own) {
                pairs.addOverlappingPair(own, const_cast<btBroadphaseProxy*>(other));
            }
            return true;
        }
    } finder(proxy, *broadphase.getOverlappingPairCache());
    const btDbvtVolume& leaf = proxy->leaf->volume;
    broadphase.aabbTest(leaf.Mins(), leaf.Maxs(), finder);
}

void WorldState::PlaceObject(ColliderState& state) {
    ++queryVersion;
    if (!state.object) {
        return;
    }
    btCollisionObject& object = *state.object;
    object.setWorldTransform(ColliderFrame(state));
    if (!state.attached && !state.controller) {
        PlaceMovedStatic(state);
    } else if (object.getBroadphaseHandle()) {
        PlaceAwakeObject(object);
    }
}

// A collider without a body that moves (an agent's capsule, walked every frame) gets a leaf
// with room around it, so that most moves leave the broadphase tree and its pairs alone.
// Queries and contacts test the shapes themselves, so the room changes no result.
void WorldState::PlaceMovedStatic(ColliderState& state) {
    btCollisionObject& object = *state.object;
    btVector3 low, high;
    ContactBox(*state.shape, object.getWorldTransform(), low, high);
    // Compared with the state's own copy of the room: the leaf itself is seldom in the cache.
    if (BoxInside(low, high, ToBt(state.leafRoomLow), ToBt(state.leafRoomHigh))) {
        return;
    }
    auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
    if (!proxy) {
        return;
    }
    MoveLeaf(*proxy, low, high, kMovingStaticRoom, SearchFor(state));
    state.leafRoomLow = FromBt(proxy->m_aabbMin);
    state.leafRoomHigh = FromBt(proxy->m_aabbMax);
}

void WorldState::ListPairPartners() {
    pairPartners.clear();
    partnersListed = false;
    if (triggerControllers > 0) {
        return;
    }
    auto list = [this](btCollisionObject& object) {
        if (btBroadphaseProxy* proxy = object.getBroadphaseHandle()) {
            pairPartners.push_back(static_cast<btDbvtProxy*>(proxy));
        }
    };
    for (const BodyState* body : bodies) {
        if (!body->isKinematic && !body->colliders.empty()) {
            list(*body->body);
        }
        for (ColliderState* trigger : body->triggers) {
            list(*trigger->object);
        }
        if (pairPartners.size() > kMostListedPartners) {
            return;
        }
    }
    partnersListed = true;
}

// ---- Per-step synchronisation -----------------------------------------------------------

void WorldState::SyncBody(BodyState& body) {
    SyncBodySettings(body);
    SyncBodyPose(body);
}

void WorldState::SyncBodySettings(BodyState& body) {
    Rigidbody& rigidbody = *body.owner;
    const bool kinematicChanged = rigidbody.isKinematic != body.isKinematic;
    const bool massChanged =
        rigidbody.mass != body.mass && rigidbody.mass > 0.0f && std::isfinite(rigidbody.mass);
    if (kinematicChanged || massChanged || rigidbody.drag != body.drag ||
        rigidbody.angularDrag != body.angularDrag || rigidbody.useGravity != body.useGravity ||
        rigidbody.constraints != body.constraints || rigidbody.canSleep != body.canSleep ||
        rigidbody.maxAngularVelocity != body.maxAngularVelocity) {
        rigidbody.SetKinematic(rigidbody.isKinematic);
        if (massChanged) {
            rigidbody.SetMass(rigidbody.mass);
        }
        body.drag = std::isfinite(rigidbody.drag) ? std::max(rigidbody.drag, 0.0f) : body.drag;
        body.angularDrag = std::isfinite(rigidbody.angularDrag)
                               ? std::max(rigidbody.angularDrag, 0.0f)
                               : body.angularDrag;
        body.useGravity = rigidbody.useGravity;
        body.constraints = rigidbody.constraints;
        body.canSleep = rigidbody.canSleep;
        if (std::isfinite(rigidbody.maxAngularVelocity) && rigidbody.maxAngularVelocity > 0.0f) {
            body.maxAngularVelocity = rigidbody.maxAngularVelocity;
        }
        rigidbody.mass = body.mass;
        rigidbody.drag = body.drag;
        rigidbody.angularDrag = body.angularDrag;
        rigidbody.maxAngularVelocity = body.maxAngularVelocity;
        ApplyBodySettings(body);
    }
}

void WorldState::SyncBodyPose(BodyState& body) {
    ++poseVisits;
    Rigidbody& rigidbody = *body.owner;
    const uint64_t stamp = rigidbody.transform().changeStamp();
    if (stamp != body.seenStamp) {
        body.seenStamp = stamp;
        TeleportBody(body);
        // Re-parenting changes the depth, and poses are written back parents first.
        const int depth = DepthOf(rigidbody.transform());
        if (depth != body.depth) {
            body.depth = depth;
            if (syncingAll) {
                bodiesUnsorted = true;
            } else {
                SortBodies();
            }
        }
    }
}

void WorldState::SortBodies() {
    std::stable_sort(bodies.begin(), bodies.end(),
                     [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
}

void WorldState::SyncCollider(ColliderState& state, bool parentsMayHaveChanged) {
    if (!SyncColliderSettings(state)) {
        SyncColliderPose(state, parentsMayHaveChanged);
    }
}

void WorldState::RebuildCollider(ColliderState& state) {
    partnersListed = false;  // the list may name proxies about to go
    Detach(state);
    BuildShape(state);
    Attach(state);
}

bool WorldState::SyncColliderSettings(ColliderState& state, bool layersMayHaveChanged) {
    Collider& collider = *state.owner;
    const bool relayered = layersMayHaveChanged && collider.gameObject().layer() != state.layer;
    if (relayered || collider.isTrigger != state.trigger || KeyOf(state) != state.key) {
        RebuildCollider(state);
        return true;
    }
    if (collider.friction != state.friction || collider.bounciness != state.bounciness) {
        state.friction = collider.friction;
        state.bounciness = collider.bounciness;
        btCollisionObject* object = state.object ? state.object.get()
                                    : state.body ? state.body->body.get()
                                                 : nullptr;
        if (object && (!state.body || state.childIndex == 0)) {
            object->setFriction(state.friction);
            object->setRestitution(state.bounciness);
        }
    }
    return false;
}

void WorldState::SyncColliderPose(ColliderState& state, bool parentsMayHaveChanged) {
    ++poseVisits;
    Collider& collider = *state.owner;
    const uint64_t stamp = collider.transform().changeStamp();
    if (stamp == state.seenStamp) {
        return;
    }
    // A move may also be a new parent: the collider then belongs to another body (or none).
    const bool rescaled = AbsoluteScale(collider.transform()) != state.builtScale;
    const bool rehomed = parentsMayHaveChanged && !state.controller &&
                         NearestBodyInWorld(collider, *this) != state.attached;
    if (rescaled || rehomed) {
        RebuildCollider(state);
        return;
    }
    state.seenStamp = stamp;
    state.movedAtSync = syncCount;
    if (state.object) {
        PlaceObject(state);
    } else if (state.body) {
        ++queryVersion;
        BodyState& body = *state.body;
        body.compound->updateChildTransform(state.childIndex,
                                            BodyFrame(body).inverse() * ColliderFrame(state));
        world.updateSingleAabb(body.body.get());
    }
}

uint32_t WorldState::WatchPose(Transform& transform) {
    const uint32_t key = moves.Watch(transform);
    if (key >= watchers.size()) {
        watchers.resize(key + 1);
    }
    return key;
}

void WorldState::UnwatchPose(uint32_t key) {
    const PoseWatchers& held = watchers[key];
    if (!held.body && held.colliders.empty()) {
        moves.Unwatch(key);
    }
}

// Every record's fields are compared, since scene code may have written one; poses only of
// what the watch saw move (a setter, a parent's move, re-parenting). Syncing adds or removes
// no record, so the lists are walked in place.
void WorldState::SyncAll() {
    ++syncCount;
    RefreshHearing();
    for (BodyState* body : bodies) {
        SyncBodySettings(*body);
    }
    const std::vector<uint32_t>& moved = moves.TakeMoved();
    syncingAll = true;
    for (uint32_t key : moved) {
        if (BodyState* body = watchers[key].body) {
            SyncBodyPose(*body);
        }
    }
    syncingAll = false;
    if (bodiesUnsorted) {
        bodiesUnsorted = false;
        SortBodies();
    }
    RefreshJoints();  // a connected body set or changed since the joint was enabled
    const uint64_t hierarchy = Transform::hierarchyVersion();
    const bool reparented = hierarchy != hierarchySeen;
    // Objects' layers change rarely and are counted: unless one did, the walk reads each
    // collider's own fields alone. It is bound by memory, so the records a few colliders
    // ahead are fetched while this one is compared.
    const uint64_t layers = GameObject::layersVersion();
    const bool relayered = layers != layersSeen;
    layersSeen = layers;
    constexpr size_t kFetchAhead = 8;
    for (size_t i = 0; i < colliders.size(); ++i) {
        if (i + kFetchAhead < colliders.size()) {
            const char* ahead = reinterpret_cast<const char*>(colliders[i + kFetchAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(colliders[i + kFetchAhead / 2]->owner);
        }
        SyncColliderSettings(*colliders[i], relayered);
    }
    ListPairPartners();
    for (uint32_t key : moved) {
        for (ColliderState* state : watchers[key].colliders) {
            SyncColliderPose(*state, reparented);
        }
    }
    partnersListed = false;
    hierarchySeen = hierarchy;
}

void WorldState::WriteBack() {
    for (BodyState* body : bodies) {
        if (body->isKinematic || !body->body->isActive()) {
            continue;
        }
        const btTransform& frame = body->body->getWorldTransform();
        const Quaternion rotation = FromBt(frame.getRotation());
        const Vector3 position = FromBt(frame.getOrigin()) - rotation * body->centerOfMass;
        body->transform().SetPositionAndRotation(position, rotation);
    }
    // Only the poses written above moved anything, and a collider moved only if its body did.
    for (BodyState* body : bodies) {
        const uint64_t stamp = body->transform().changeStamp();
        if (stamp == body->seenStamp) {
            continue;
        }
        body->seenStamp = stamp;
        for (ColliderState* state : body->colliders) {
            state->seenStamp = state->owner->transform().changeStamp();
        }
        for (ColliderState* trigger : body->triggers) {
            PlaceObject(*trigger);
            trigger->seenStamp = trigger->owner->transform().changeStamp();
        }
    }
}

// ---- The step -------------------------------------------------------------------------

// Bullet sweeps only convex bodies and ours are compounds: sweep their centres here and stop
// them where they would have passed through something solid.
constexpr float kClampDepth = 0.15f;  // metres a clamped body is left inside what it hit
void WorldState::ClampFastBodies() {
    for (BodyState* body : bodies) {
        btRigidBody& rb = *body->body;
        if (body->isKinematic || body->sweepRadius <= 0.0f || !rb.isActive()) {
            continue;
        }
        const Vector3 after = FromBt(rb.getCenterOfMassPosition());
        const Vector3 motion = after - body->positionBeforeStep;
        if (motion.magnitude() <= body->sweepRadius) {
            continue;
        }
        QueryFilter filter;
        filter.triggers = false;
        filter.ignoreBody = body->owner;
        filter.movingColliders = body->colliders;
        uint32_t mask = 0;
        for (uint32_t layers = body->layers; layers; layers &= layers - 1) {
            mask |= matrix[__builtin_ctz(layers)];
        }
        filter.mask = LayerMask(mask);
        const btTransform from(btQuaternion::getIdentity(), ToBt(body->positionBeforeStep));
        // The sphere sits inside the body, but a lowered centre of mass can put it into the
        // ground the body stands on: what it already overlaps is not being tunnelled through.
        // What it only comes near (a shot grazing the ground) is still swept against, or the
        // body would end the step inside it and report its contact there.
        querySphere->setUnscaledRadius(body->sweepRadius);
        queryObject->setWorldTransform(from);
        startOverlapScratch.clear();
        ContactTest(*this, *queryObject, filter,
                    [&](ColliderState& touched, const Vector3&, const Vector3&, float depth) {
                        if (depth > 0.0f) {
                            startOverlapScratch.push_back(&touched);
                        }
                    });
        filter.ignoreAlso = &startOverlapScratch;
        btSphereShape sphere(body->sweepRadius);
        float first = 1.0f;
        const ColliderState* firstHit = nullptr;
        SweepConvex(*this, sphere, from, btTransform(btQuaternion::getIdentity(), ToBt(after)),
                    filter,
                    [&](ColliderState& touched, float fraction, const Vector3&,
                        const Vector3& normal, int) {
                        if (Vector3::Dot(normal, motion) < 0.0f && fraction < first) {
                            first = fraction;
                            firstHit = &touched;
                        }
                    });
        if (first < 1.0f) {
            // Against a bodiless collider its transform moves (a walking agent) it is left a
            // little way in, so the contact is still there at the next step's detection when
            // that has stepped away meanwhile; elsewhere it stops on the surface.
            const bool moving = firstHit && !firstHit->body && !firstHit->controller &&
                                firstHit->movedAtSync + 1 >= syncCount;
            const float length = motion.magnitude();
            const float into = moving ? std::min(kClampDepth, length * (1.0f - first)) : 0.0f;
            btTransform clamped = rb.getWorldTransform();
            clamped.setOrigin(
                ToBt(body->positionBeforeStep + motion * first + motion * (into / length)));
            rb.setWorldTransform(clamped);
            rb.setInterpolationWorldTransform(clamped);
            world.updateSingleAabb(&rb);
        }
    }
}

void WorldState::ApplyForces() {
    for (BodyState* body : bodies) {
        btRigidBody& rb = *body->body;
        body->velocityBeforeStep = FromBt(rb.getLinearVelocity());
        body->positionBeforeStep = FromBt(rb.getCenterOfMassPosition());
        if (body->isKinematic) {
            body->pendingForce = body->pendingTorque = Vector3::zero();
            continue;
        }
        if (body->pendingForce != Vector3::zero() || body->pendingTorque != Vector3::zero()) {
            rb.activate(true);
            rb.applyCentralForce(ToBt(body->pendingForce));
            rb.applyTorque(ToBt(body->pendingTorque));
        }
        body->pendingForce = body->pendingTorque = Vector3::zero();
        const btVector3 spin = rb.getAngularVelocity();
        const btScalar limit = body->maxAngularVelocity;
        if (spin.length2() > limit * limit) {
            rb.setAngularVelocity(spin * (limit / spin.length()));
        }
    }
}

void WorldState::Step(float seconds) {
    SyncAll();
    ApplyForces();
    StepWheels(seconds);
    world.stepSimulation(seconds, 0, seconds);
    ++steps;
    ++queryVersion;
    ClampFastBodies();
    WriteBack();
    CollectContacts();
    DispatchContacts();
}

// ---- World state helpers --------------------------------------------------------------

WorldState* WorldOf(const Component& component) {
    PhysicsWorld* world = component.scene().GetSystem<PhysicsWorld>();
    return world ? &world->state() : nullptr;
}

WorldState* CurrentWorldState() {
    Scene* scene = Scene::Current();
    PhysicsWorld* world = scene ? scene->GetSystem<PhysicsWorld>() : nullptr;
    return world ? &world->state() : nullptr;
}

}  // namespace detail

// ---- PhysicsWorld ---------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : state_(std::make_unique<detail::WorldState>(*this)) {}

PhysicsWorld::PhysicsWorld(Scene& scene) : PhysicsWorld() {
    for (Rigidbody* body : scene.FindObjectsOfType<Rigidbody>()) {
        if (body->isActiveAndEnabled()) {
            state_->AddBody(*body);
        }
    }
    for (Collider* collider : scene.FindObjectsOfType<Collider>()) {
        if (collider->isActiveAndEnabled()) {
            state_->AddCollider(*collider);
        }
    }
    for (WheelCollider* wheel : scene.FindObjectsOfType<WheelCollider>()) {
        if (wheel->isActiveAndEnabled()) {
            state_->AddWheel(*wheel);
        }
    }
    for (CharacterJoint* joint : scene.FindObjectsOfType<CharacterJoint>()) {
        if (joint->isActiveAndEnabled()) {
            state_->AddJoint(*joint);
        }
    }
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(Scene& scene, float seconds) {
    if (seconds > 0.0f && std::isfinite(seconds)) {
        state_->stepScene = &scene;
        state_->Step(seconds);
    }
}

Vector3 PhysicsWorld::gravity() const {
    return state_->gravity;
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    if (!gravity.IsFinite()) {
        return;
    }
    state_->gravity = gravity;
    state_->world.setGravity(detail::ToBt(gravity));
    for (detail::BodyState* body : state_->bodies) {
        state_->ApplyBodySettings(*body);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        return;
    }
    auto set = [&](int a, int b) {
        if (ignore) {
            state_->matrix[a] &= ~(1u << b);
        } else {
            state_->matrix[a] |= 1u << b;
        }
    };
    set(layerA, layerB);
    set(layerB, layerA);
    detail::WorldState& s = *state_;
    if (ignore) {
        s.RemoveRefusedPairs();
        return;
    }
    const uint32_t touched = (1u << layerA) | (1u << layerB);
    for (detail::ColliderState* state : s.colliders) {
        if (state->object && (touched & (1u << state->layer))) {
            s.RefreshFilter(*state->object);
        }
    }
    for (detail::BodyState* body : s.bodies) {
        if (body->layers & touched) {
            s.RefreshFilter(*body->body);
        }
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        return false;
    }
    return !state_->LayersCollide(layerA, layerB);
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
    return layer >= 0 && layer < 32 ? LayerMask(state_->matrix[layer]) : LayerMask::None();
}

void PhysicsWorld::SetSleepingAllowed(bool allowed) {
    state_->sleepingAllowed = allowed;
    for (detail::BodyState* body : state_->bodies) {
        state_->ApplyBodySettings(*body);
    }
}

void PhysicsWorld::SyncTransforms() {
    state_->SyncAll();
}

void PhysicsWorld::ForEachStaticCollider(const std::function<void(Collider&)>& visit) const {
    for (detail::ColliderState* state : std::vector<detail::ColliderState*>(state_->colliders)) {
        if (!state->trigger && !state->controller && !state->attached) {
            visit(*state->owner);
        }
    }
}

int64_t PhysicsWorld::stepCount() const {
    return state_->steps;
}

int PhysicsWorld::colliderCount() const {
    return static_cast<int>(state_->colliders.size());
}

}  // namespace engine
