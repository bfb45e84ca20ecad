/*
 * Owns the life of objects and components and drives each frame. Step advances the clock, then
 * runs fixed steps, updates, scheduled calls, routines, animation, late updates and rendering, and
 * ends with due destructions and a requested scene load. RefreshLive is where flags turn into
 * creation, enable and disable calls, and it queues the start call that RunStarts makes later.
 * Destruction has two stages: flags are set and calls made first, then PurgeDestroyed drops raw
 * pointers from the lists before the owning vectors free the memory. Scene loads build the new
 * objects under deferred creation, beside the old ones, so a refused build leaves the old scene in
 * place.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/prefetch.h"
#include "platform/core/time.h"

namespace engine {
namespace {

// Head of a chain: each scene remembers in previousCurrent_ the scene that was current when it was
// constructed.
Scene* currentScene = nullptr;

// At most this much game time is simulated in fixed steps per frame, so a long stall cannot
// snowball into ever more steps.
constexpr double kMaxFixedCatchUp = 1.0 / 3.0;

// The map is a local static, made on first use, so a builder can be registered during static
// initialisation of another source file whatever the initialisation order.
std::map<int, SceneBuilder>& Builders() {
    static std::map<int, SceneBuilder> builders;
    return builders;
}

}  // namespace

namespace SceneList {
// Registering an index again replaces its earlier builder.
void Register(int buildIndex, SceneBuilder builder) {
    Builders()[buildIndex] = std::move(builder);
}
bool Has(int buildIndex) {
    return Builders().count(buildIndex) != 0;
}
}  // namespace SceneList

Scene::Scene() : previousCurrent_(currentScene) {
    currentScene = this;
}

// Persistent roots go too. The calls run first, while the objects and systems still exist;
// routines and type lists, which refer to components, are emptied before the objects that own
// those components are freed.
Scene::~Scene() {
    std::vector<GameObject*> roots = RootObjects();
    for (GameObject* root : roots) {
        DestroyObjectNow(*root);
    }
    for (auto& routine : routines_) {
        FinishRoutine(*routine);
    }
    routines_.clear();
    typeLists_.clear();
    objects_.clear();
    // Popping from the back frees the systems in reverse order of addition, after the objects, so
    // a later system can rely on an earlier one until its own end.
    while (!systems_.empty()) {
        systems_.pop_back();
    }
    if (currentScene == this) {
        currentScene = previousCurrent_;
    }
}

Scene* Scene::Current() {
    return currentScene;
}

// ---------------------------------------------------------------- objects and components

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *objects_.back();
    Register(object);
    if (parent) {
        object.transform().SetParent(parent, false);
    }
    return object;
}

// Enters the transform in the type lists, so searches by type find it. While a deferral is open
// the object is also marked and remembered, which makes RefreshLive skip its components until
// EndDeferredCreation.
void Scene::Register(GameObject& object) {
    AddToTypeLists(object.transform());
    if (deferDepth_ > 0) {
        object.creationDeferred_ = true;
        deferredObjects_.emplace_back(&object);
    }
}

// The attach order must be set before the type lists are touched, because it is part of their sort
// key. RefreshLive comes last: it may run OnCreate and OnEnable, and by then the component can
// already be found and is in its per-frame lists.
void Scene::Register(Component& component) {
    component.attachOrder_ = nextAttachOrder_++;
    AddToTypeLists(component);
    if (component.frameCalls_ & kUpdateCall) {
        updateOrder_.push_back(&component);
    }
    if (component.frameCalls_ & kLateUpdateCall) {
        lateUpdateOrder_.push_back(&component);
    }
    if (component.frameCalls_ & kFixedUpdateCall) {
        fixedUpdateOrder_.push_back(&component);
    }
    RefreshLive(component);
}

// Compares the state a component should have with live_ and makes the calls that close the gap, so
// calling it again without a change does nothing. Transforms get none of these calls. OnCreate
// needs only an active object, not an enabled component: a disabled component on an active object
// gets OnCreate now and OnEnable when it is enabled.
void Scene::RefreshLive(Component& component) {
    GameObject& object = *component.gameObject_;
    if (component.destroyed_ || object.creationDeferred_ || &component == object.transform_) {
        return;
    }
    if (!component.created_) {
        if (!object.activeInHierarchy_) {
            return;
        }
        component.created_ = true;
        Guarded(component, "OnCreate", [&] { component.OnCreate(); });
    }
    // Worked out after OnCreate, which may itself have disabled or destroyed the component or
    // deactivated its object.
    const bool live = component.enabled_ && object.activeInHierarchy_ && !component.destroyed_;
    if (live == component.live_) {
        return;
    }
    // Set before the call, so a nested RefreshLive from inside OnEnable or OnDisable sees the new
    // state and does not repeat the call.
    component.live_ = live;
    if (live) {
        // A component switched off and on again before its start is queued twice; RunStarts checks
        // started_, so OnStart still runs once.
        if (!component.started_) {
            pendingStart_.emplace_back(&component);
        }
        Guarded(component, "OnEnable", [&] { component.OnEnable(); });
    } else {
        Guarded(component, "OnDisable", [&] { component.OnDisable(); });
    }
}

// Run when an object's active state may have changed. On an inactive object the routines are
// stopped before any OnDisable call.
void Scene::RefreshLiveAll(GameObject& object) {
    if (!object.activeInHierarchy_) {
        StopObjectRoutines(object);
    }
    // Calls may add components; walk by index over a stable snapshot of handles.
    std::vector<Handle<Component>> components;
    for (const auto& component : object.components_) {
        components.emplace_back(component.get());
    }
    for (const Handle<Component>& component : components) {
        if (Component* target = component.get()) {
            RefreshLive(*target);
        }
    }
}

// The result is in creation order. Objects already flagged as destroyed but not yet purged are
// left out.
std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_) {
        if (!object->destroyed_ && !object->transform().parent()) {
            roots.push_back(object.get());
        }
    }
    return roots;
}

// Only roots carry the mark; BeingReplaced climbs to the root, so children need none. Handles are
// used because the builder, which runs between the two calls, may destroy some of these roots.
void Scene::MarkReplaced(const std::vector<Handle<GameObject>>& roots, bool replaced) {
    for (const Handle<GameObject>& root : roots) {
        if (GameObject* alive = root.get()) {
            alive->beingReplaced_ = replaced;
        }
    }
    replacing_ = replaced;
}

// The early return spares searches the climb outside a scene load. Since the root decides, an
// object moved under a new root during the build counts as part of the new scene.
bool Scene::BeingReplaced(const GameObject& object) const {
    if (!replacing_) {
        return false;
    }
    const Transform* root = &object.transform();
    while (root->parent()) {
        root = root->parent();
    }
    return root->gameObject().beingReplaced_;
}

// A plain name matches at any depth, the oldest object first. With a path, "World/Tower/Door" is
// split at index 5: a root named "World" is looked for, and "Tower/Door" is searched below it. If
// that root has no active match, the next root of the same name is tried.
GameObject* Scene::Find(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    for (const auto& object : objects_) {
        if (object->destroyed_ || !object->activeInHierarchy() || BeingReplaced(*object)) {
            continue;
        }
        if (slash == std::string_view::npos) {
            if (object->name() == nameOrPath) {
                return object.get();
            }
        } else if (!object->transform().parent() && object->name() == nameOrPath.substr(0, slash)) {
            Transform* found = object->transform().Find(nameOrPath.substr(slash + 1));
            // The root being active says nothing about its descendants, so the found object is
            // checked as well.
            if (found && found->gameObject().activeInHierarchy()) {
                return &found->gameObject();
            }
        }
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& object : objects_) {
        if (!object->destroyed_ && object->activeInHierarchy() && !BeingReplaced(*object) &&
            object->CompareTag(tag)) {
            return object.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& object : objects_) {
        if (!object->destroyed_ && object->activeInHierarchy() && !BeingReplaced(*object) &&
            object->CompareTag(tag)) {
            found.push_back(object.get());
        }
    }
    return found;
}

// ---------------------------------------------------------------- per-type lists

detail::TypeListEntry Scene::ListEntryOf(Component& component, void* typed) {
    return detail::TypeListEntry{component.gameObject().instanceId(), component.attachOrder_,
                                 &component, typed};
}

namespace {
// The object decides first and the component only breaks ties: (5, 2) comes before (5, 9), and
// both come before (6, 1).
bool ListedBefore(const detail::TypeListEntry& a, const detail::TypeListEntry& b) {
    return a.objectOrder != b.objectOrder ? a.objectOrder < b.objectOrder
                                          : a.componentOrder < b.componentOrder;
}
}  // namespace

// Walks the scene once for each type and keeps the result, which AddToTypeLists and PurgeTypeLists
// then maintain. The list sits behind a unique_ptr, so the returned reference stays valid when the
// map grows. Entries may include inactive or just destroyed components; Findable filters them at
// each search.
const detail::TypeList& Scene::TypeListFor(std::type_index type, void* (*cast)(Component*)) const {
    std::unique_ptr<detail::TypeList>& list = typeLists_[type];
    if (list) {
        return *list;
    }
    list = std::make_unique<detail::TypeList>();
    list->cast = cast;
    // Objects are listed in creation order and components in attachment order, so the walk
    // yields the entries sorted.
    for (const auto& object : objects_) {
        for (const auto& component : object->components_) {
            if (void* typed = cast(component.get())) {
                list->entries.push_back(ListEntryOf(*component, typed));
            }
        }
    }
    return *list;
}

// A component joins each existing list whose cast accepts it, so it can be in the lists of its own
// type and of its bases. Types nobody has searched for have no list and cost nothing here.
void Scene::AddToTypeLists(Component& component) {
    for (auto& [type, list] : typeLists_) {
        void* typed = list->cast(&component);
        if (!typed) {
            continue;
        }
        const detail::TypeListEntry entry = ListEntryOf(component, typed);
        std::vector<detail::TypeListEntry>& entries = list->entries;
        if (entries.empty() || ListedBefore(entries.back(), entry)) {
            entries.push_back(entry);  // the common case: a component of the newest object
        } else {
            // Adding to an older object lands here: with a last entry of (7, 20), a component
            // keyed (3, 22) must go before the entries of later objects to keep the list sorted.
            entries.insert(std::lower_bound(entries.begin(), entries.end(), entry, ListedBefore),
                           entry);
        }
    }
}

// Reads the flags through the raw pointers, so it must run before the components and objects are
// freed.
void Scene::PurgeTypeLists() {
    for (auto& [type, list] : typeLists_) {
        std::erase_if(list->entries, [](const detail::TypeListEntry& entry) {
            return entry.component->destroyed_ || entry.component->gameObject_->destroyed_;
        });
    }
}

// ---------------------------------------------------------------- destruction

void Scene::Destroy(Object& target, float delay) {
    if (auto* transform = dynamic_cast<Transform*>(&target)) {
        Log::Warning("a transform cannot be destroyed on its own; destroy its object instead (" +
                     transform->Path() + ")");
        return;
    }
    // A second request is dropped even if its delay is shorter.
    if (IsDestroyPending(target)) {
        return;
    }
    // A negative, NaN or infinite delay counts as 0, so the target goes at the end of the current
    // frame.
    const float wait = std::isfinite(delay) && delay > 0.0f ? delay : 0.0f;
    // At game time 10 with a delay of 2 the due time is 12; until DestroyDue reaches it, the
    // target stays live and keeps getting its calls.
    pendingDestroy_.push_back(
        PendingDestroy{Handle<Object>(&target), TimeState::Get().time + wait});
}

void Scene::Destroy(const Handle<GameObject>& target, float delay) {
    if (GameObject* object = target.get()) {
        Destroy(*object, delay);
    }
}

bool Scene::IsDestroyPending(const Object& target) const {
    return std::any_of(
        pendingDestroy_.begin(), pendingDestroy_.end(),
        [&](const PendingDestroy& pending) { return pending.target.get() == &target; });
}

// The memory is freed before this returns, so the caller must not use the target afterwards. A
// transform is ignored, as in Destroy, but without a warning.
void Scene::DestroyImmediate(Object& target) {
    if (auto* object = dynamic_cast<GameObject*>(&target)) {
        DestroyObjectNow(*object);
    } else if (auto* component = dynamic_cast<Component*>(&target)) {
        if (dynamic_cast<Transform*>(component)) {
            return;
        }
        DestroyComponentNow(*component);
    }
    PurgeDestroyed();
}

// The limit of eight passes stops destroy calls that keep requesting more from holding up the
// frame; what is left waits for the next frame.
void Scene::DestroyDue() {
    // Destroy calls made while destroying take effect in the same pass when already due.
    for (int pass = 0; pass < 8 && !pendingDestroy_.empty(); ++pass) {
        const double now = TimeState::Get().time + TimeState::kDueEpsilon;
        std::vector<Handle<Object>> due;
        // Due targets are moved out before any is destroyed, because OnDisable and OnDestroy may
        // call Destroy and grow pendingDestroy_. Requests whose target is already gone are dropped
        // here.
        std::erase_if(pendingDestroy_, [&](const PendingDestroy& pending) {
            if (!pending.target) {
                return true;
            }
            if (pending.dueTime <= now) {
                due.push_back(pending.target);
                return true;
            }
            return false;
        });
        if (due.empty()) {
            break;
        }
        for (const Handle<Object>& target : due) {
            // Looked up again, since a call made for an earlier target may have freed this one.
            // When a parent and its child are both due, whichever comes second is handled too: a
            // child already flagged makes DestroyObjectNow return at once.
            if (Object* alive = target.get()) {
                if (auto* object = dynamic_cast<GameObject*>(alive)) {
                    DestroyObjectNow(*object);
                } else if (auto* component = dynamic_cast<Component*>(alive)) {
                    DestroyComponentNow(*component);
                }
            }
        }
        PurgeDestroyed();
    }
}

// Lists each parent before its children, depth first, which sets the order of the disable and
// destroy calls.
void Scene::CollectSubtree(GameObject& root, std::vector<GameObject*>& subtree) {
    subtree.push_back(&root);
    Transform& transform = root.transform();
    for (int i = 0; i < transform.childCount(); ++i) {
        CollectSubtree(transform.GetChild(i)->gameObject(), subtree);
    }
}

// Flags the whole subtree before making any call, so searches no longer find its members and a
// nested destroy of one of them returns at once. The memory stays until PurgeDestroyed, which the
// caller must run.
void Scene::DestroyObjectNow(GameObject& object) {
    if (object.destroyed_) {
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* member : subtree) {
        member->destroyed_ = true;
    }
    // Every OnDisable in the subtree comes before the first OnDestroy, so no component is disabled
    // after a relative has had its destroy call.
    for (GameObject* member : subtree) {
        for (const auto& component : member->components_) {
            if (component->live_) {
                component->live_ = false;
                Guarded(*component, "OnDisable", [&] { component->OnDisable(); });
            }
        }
    }
    for (GameObject* member : subtree) {
        for (const auto& component : member->components_) {
            // A component whose object was never active had no OnCreate, and so gets no OnDestroy.
            if (component->created_) {
                Guarded(*component, "OnDestroy", [&] { component->OnDestroy(); });
            }
            component->destroyed_ = true;
            member->ComponentsChanged();
            StopRoutines(*component);
            CancelCalls(*component);
        }
    }
    // Only the top is unlinked, because its parent may live on; the rest of the subtree goes with
    // it.
    object.transform().DetachFromParent();
}

// The same order of calls for a single component. Its object lives on, so the component stays in
// the object's list, flagged, until PurgeDestroyed removes it.
void Scene::DestroyComponentNow(Component& component) {
    if (component.destroyed_) {
        return;
    }
    if (component.live_) {
        component.live_ = false;
        Guarded(component, "OnDisable", [&] { component.OnDisable(); });
    }
    if (component.created_) {
        Guarded(component, "OnDestroy", [&] { component.OnDestroy(); });
    }
    component.destroyed_ = true;
    component.gameObject_->ComponentsChanged();
    StopRoutines(component);
    CancelCalls(component);
}

// The order matters: the type lists and per-frame lists hold raw pointers and read the destroyed
// flag through them, so they are cleared before components and objects are freed.
void Scene::PurgeDestroyed() {
    PurgeTypeLists();
    auto isGone = [](Component* component) { return component && component->destroyed_; };
    for (std::vector<Component*>* order : {&updateOrder_, &lateUpdateOrder_, &fixedUpdateOrder_}) {
        // During a pass, CallLiveComponents walks by index up to a fixed count; erasing would
        // shift entries and make it skip some, so the slots are set to null and CompactLists
        // closes the gaps later.
        if (iteratingComponents_) {
            std::replace_if(order->begin(), order->end(), isGone, nullptr);
        } else {
            std::erase_if(*order,
                          [&](Component* component) { return !component || isGone(component); });
        }
    }
    for (auto& object : objects_) {
        // Objects that are going themselves are skipped, as their components are freed with them
        // below.
        if (!object->destroyed_ &&
            std::erase_if(object->components_,
                          [](const std::unique_ptr<Component>& c) { return c->destroyed_; })) {
            // Changed again now the components are gone: a lookup cached while they were on
            // their way out is looked at afresh.
            object->ComponentsChanged();
            object->RecountContactCalls();
        }
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

// Called at the end of the frame, when no pass is walking these lists.
void Scene::CompactLists() {
    for (std::vector<Component*>* order : {&updateOrder_, &lateUpdateOrder_, &fixedUpdateOrder_}) {
        std::erase(*order, nullptr);
    }
}

// ---------------------------------------------------------------- deferred creation

void Scene::BeginDeferredCreation() {
    ++deferDepth_;
}

// Only the outermost End acts, and its `keep` decides for all objects created since the first
// Begin; the value given to a nested End has no effect. An End without a Begin is ignored.
void Scene::EndDeferredCreation(bool keep) {
    if (deferDepth_ == 0 || --deferDepth_ > 0) {
        return;
    }
    // The hold is lifted from all the objects before the first call is made, so a call on one
    // object can activate another and have it respond.
    std::vector<Handle<GameObject>> created;
    for (const Handle<GameObject>& object : deferredObjects_) {
        if (GameObject* alive = object.get()) {
            alive->creationDeferred_ = false;
            created.push_back(object);
        }
    }
    deferredObjects_.clear();
    // No OnCreate has run on the held components, so they are flagged directly, with no disable or
    // destroy calls. Detaching matters where the parent is an object that stays.
    if (!keep) {
        for (const Handle<GameObject>& object : created) {
            if (GameObject* alive = object.get()) {
                alive->destroyed_ = true;
                for (const auto& component : alive->components_) {
                    component->destroyed_ = true;
                }
                alive->transform().DetachFromParent();
            }
        }
        PurgeDestroyed();
        return;
    }
    // A counter and not a flag, because a creation call may itself load more objects and end a
    // deferral of its own.
    ++creatingLoadedObjects_;
    for (const Handle<GameObject>& object : created) {
        // An earlier object's calls may have destroyed this one.
        if (GameObject* alive = object.get(); alive && !alive->destroyed_) {
            RefreshLiveAll(*alive);
        }
    }
    --creatingLoadedObjects_;
}

// ---------------------------------------------------------------- the frame

void Scene::ReportMissingReference(Component& component, const char* what,
                                   const MissingReference& missing) {
    const std::string path = component.gameObject_ ? component.transform().Path() : "?";
    Log::Error("missing reference in " + component.type().name + " (" + what + ") on \"" + path +
               "\": " + missing.what());
}

// The queue is swapped out first, so components enabled during an OnStart call wait for the next
// RunStarts. One that is disabled when its turn comes is dropped here, and RefreshLive queues it
// again when it is next enabled.
void Scene::RunStarts() {
    if (pendingStart_.empty()) {
        return;
    }
    std::vector<Handle<Component>> pending;
    pending.swap(pendingStart_);
    for (const Handle<Component>& handle : pending) {
        Component* component = handle.get();
        if (component && component->live_ && !component->started_ && !component->destroyed_) {
            component->started_ = true;
            Guarded(*component, "OnStart", [&] { component->OnStart(); });
        }
    }
}

// Moves fixedTime towards the game time in whole steps and carries the rest over. With a step of
// 0.02 and both clocks at 0, a frame that reaches 0.05 runs two steps, to 0.02 and 0.04, and
// leaves 0.01. The step must be above zero for the loop to end.
void Scene::FixedSteps(float deltaSeconds) {
    TimeState& time = TimeState::Get();
    const double step = time.fixedDeltaTime;
    // Time beyond the limit is dropped, not made up later: with fixedTime 1 and time 2, fixedTime
    // jumps to about 1.667, and a step of 0.02 then gives 16 steps instead of 50.
    if (time.time - time.fixedTime > kMaxFixedCatchUp) {
        time.fixedTime = time.time - kMaxFixedCatchUp;
    }
    while (time.fixedTime + step <= time.time + TimeState::kDueEpsilon) {
        time.fixedTime += step;
        time.inFixedStep = true;
        // Starts run in each step as well, so a component enabled in the previous step has its
        // OnStart before its first OnFixedUpdate.
        RunStarts();
        CallLiveComponents(fixedUpdateOrder_, &Component::OnFixedUpdate, "OnFixedUpdate");
        for (auto& system : systems_) {
            system->FixedStep(*this, static_cast<float>(step));
        }
        time.inFixedStep = false;
    }
}

namespace {
// A component's update mostly waits on memory: its own fields and those of the components
// made with it, which lie beside it. Asking for the component two places ahead (the next
// object's, when an object has two receivers) lets those misses overlap this update.
constexpr size_t kPrefetchAhead = 2;
constexpr size_t kComponentPrefetchBytes = 2048;
}  // namespace

// Register may append to the list while this walks it, which can move its storage, so entries are
// reached by index. The iterating flag makes PurgeDestroyed keep the slots in place.
void Scene::CallLiveComponents(const std::vector<Component*>& receivers, void (Component::*call)(),
                               const char* what) {
    // Components added during the pass wait for their start, so the count is fixed here.
    iteratingComponents_ = true;
    const size_t count = receivers.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count) {
            PrefetchBytes(receivers[i + kPrefetchAhead], kComponentPrefetchBytes);
        }
        Component* component = receivers[i];
        // A component enabled during this pass has not been started yet, so its first call comes
        // after a later RunStarts.
        if (component && component->live_ && component->started_) {
            Guarded(*component, what, [&] { (component->*call)(); });
        }
    }
    iteratingComponents_ = false;
}

void Scene::Updates() {
    RunStarts();
    CallLiveComponents(updateOrder_, &Component::OnUpdate, "OnUpdate");
}

void Scene::LateUpdates() {
    CallLiveComponents(lateUpdateOrder_, &Component::OnLateUpdate, "OnLateUpdate");
}

// Loading comes last, when the frame's passes are over and no list is being walked while objects
// are replaced.
void Scene::EndOfFrame() {
    DestroyDue();
    CompactLists();
    if (requestedLoad_ >= 0) {
        const int index = requestedLoad_;
        // Cleared before the load, so a LoadScene call made by the new scene's creation calls is
        // kept for the end of the next frame.
        requestedLoad_ = -1;
        ApplySceneLoad(index);
    }
}

void Scene::Step(float deltaSeconds) {
    Scene* previous = currentScene;
    currentScene = this;
    TimeState& time = TimeState::Get();
    // A negative, NaN or infinite duration becomes 0: the frame still runs and is counted, but
    // game time stands still.
    const float delta = std::isfinite(deltaSeconds) && deltaSeconds > 0.0f ? deltaSeconds : 0.0f;
    time.unscaledDeltaTime = delta;
    // With a time scale of 0.5, a real 0.02 seconds advances the game by 0.01.
    time.deltaTime = delta * time.timeScale;
    time.time += time.deltaTime;
    // Counted before the routines run, because a routine that waited in the last frame resumes
    // only once the frame number has risen.
    ++time.frameCount;

    for (auto& system : systems_) {
        system->BeginFrame(*this);
    }
    FixedSteps(time.deltaTime);
    Updates();
    RunScheduledCalls();
    RunRoutines();
    // Animation follows updates and routines, so it works from their changes, and late updates can
    // adjust the animated result before it is drawn.
    for (auto& system : systems_) {
        system->Animate(*this, time.deltaTime);
    }
    LateUpdates();
    if (rendering_) {
        for (auto& system : systems_) {
            system->Render(*this);
        }
    }
    // After rendering, so an object given to Destroy in this frame is still there when the frame
    // is drawn.
    EndOfFrame();
    currentScene = previous ? previous : this;
}

void Scene::Run(int frames, float deltaSeconds) {
    for (int i = 0; i < frames; ++i) {
        Step(deltaSeconds);
    }
}

// ---------------------------------------------------------------- scene loading

void Scene::LoadScene(int buildIndex) {
    // Only the latest request in a frame is kept, and a negative index cancels it.
    requestedLoad_ = buildIndex;
}

// The replaced objects are freed before this returns. A request already made through LoadScene
// stays pending.
bool Scene::LoadSceneNow(int buildIndex) {
    return ApplySceneLoad(buildIndex);
}

bool Scene::ApplySceneLoad(int buildIndex) {
    auto it = Builders().find(buildIndex);
    if (it == Builders().end()) {
        Log::Error("scene " + std::to_string(buildIndex) + " is not in the build list");
        return false;
    }
    // Gathered before the build, so the new roots are not among them. Persistent roots are left
    // out and survive the load with their children.
    std::vector<Handle<GameObject>> previous;
    for (GameObject* root : RootObjects()) {
        if (!root->persistent()) {
            previous.emplace_back(root);
        }
    }
    BeginDeferredCreation();
    MarkReplaced(previous, true);
    bool built = false;
    try {
        built = it->second(*this);
    } catch (...) {
        MarkReplaced(previous, false);
        throw;
    }
    MarkReplaced(previous, false);
    if (!built) {
        EndDeferredCreation(false);
        Log::Error("scene " + std::to_string(buildIndex) + " was refused; keeping the current one");
        return false;
    }
    // Told once the build has succeeded and before anything is destroyed, so systems can still
    // reach the old objects.
    for (auto& system : systems_) {
        system->SceneUnloading(*this);
    }
    for (const Handle<GameObject>& root : previous) {
        if (GameObject* alive = root.get()) {
            DestroyObjectNow(*alive);
        }
    }
    PurgeDestroyed();
    // The load time and build index are set before the held objects get their calls, so OnCreate
    // and OnEnable read the new values.
    TimeState::Get().levelLoadTime = TimeState::Get().time;
    buildIndex_ = buildIndex;
    // The old objects have had their destroy calls and are freed by now, so old and new components
    // are not live side by side, apart from persistent ones.
    EndDeferredCreation(true);
    // Systems hear of the new scene after its creation and enable calls, but before OnStart, which
    // waits for the next RunStarts.
    for (auto& system : systems_) {
        system->SceneLoaded(*this);
    }
    return true;
}

void Scene::NotifyAppPaused(bool paused) {
    for (auto& system : systems_) {
        system->AppPaused(*this, paused);
    }
}

void Scene::NotifyDropCaches() {
    for (auto& system : systems_) {
        system->DropCaches(*this);
    }
}

}  // namespace engine
