#include "platform/core/scene.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace engine {
namespace {

Scene* currentScene = nullptr;

// Float frame times add up with rounding; a due time this close counts as reached.
constexpr double kTimeEpsilon = 1e-6;
// At most this much game time is simulated in fixed steps per frame, so a long stall cannot
// snowball into ever more steps.
constexpr double kMaxFixedCatchUp = 1.0 / 3.0;

std::map<int, SceneBuilder>& Builders() {
    static std::map<int, SceneBuilder> builders;
    return builders;
}

}  // namespace

double RoutineClockTime() {
    return TimeState::Get().time;
}
int64_t RoutineClockFrame() {
    return TimeState::Get().frameCount;
}

namespace SceneList {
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

Scene::~Scene() {
    std::vector<GameObject*> roots = RootObjects();
    for (GameObject* root : roots) {
        DestroyObjectNow(*root);
    }
    for (auto& routine : routines_) {
        FinishRoutine(*routine);
    }
    routines_.clear();
    objects_.clear();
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

void Scene::Register(GameObject& object) {
    if (deferDepth_ > 0) {
        object.creationDeferred_ = true;
        deferredObjects_.emplace_back(&object);
    }
}

void Scene::Register(Component& component) {
    updateOrder_.push_back(&component);
    RefreshLive(component);
}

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
    const bool live = component.enabled_ && object.activeInHierarchy_ && !component.destroyed_;
    if (live == component.live_) {
        return;
    }
    component.live_ = live;
    if (live) {
        if (!component.started_) {
            pendingStart_.emplace_back(&component);
        }
        Guarded(component, "OnEnable", [&] { component.OnEnable(); });
    } else {
        Guarded(component, "OnDisable", [&] { component.OnDisable(); });
    }
}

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

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_) {
        if (!object->destroyed_ && !object->transform().parent()) {
            roots.push_back(object.get());
        }
    }
    return roots;
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    for (const auto& object : objects_) {
        if (object->destroyed_ || !object->activeInHierarchy()) {
            continue;
        }
        if (slash == std::string_view::npos) {
            if (object->name() == nameOrPath) {
                return object.get();
            }
        } else if (!object->transform().parent() && object->name() == nameOrPath.substr(0, slash)) {
            Transform* found = object->transform().Find(nameOrPath.substr(slash + 1));
            if (found && found->gameObject().activeInHierarchy()) {
                return &found->gameObject();
            }
        }
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& object : objects_) {
        if (!object->destroyed_ && object->activeInHierarchy() && object->CompareTag(tag)) {
            return object.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& object : objects_) {
        if (!object->destroyed_ && object->activeInHierarchy() && object->CompareTag(tag)) {
            found.push_back(object.get());
        }
    }
    return found;
}

// ---------------------------------------------------------------- destruction

void Scene::Destroy(Object& target, float delay) {
    if (auto* transform = dynamic_cast<Transform*>(&target)) {
        Log::Warning("a transform cannot be destroyed on its own; destroy its object instead (" +
                     transform->Path() + ")");
        return;
    }
    if (IsDestroyPending(target)) {
        return;
    }
    const float wait = std::isfinite(delay) && delay > 0.0f ? delay : 0.0f;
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

void Scene::DestroyDue() {
    // Destroy calls made while destroying take effect in the same pass when already due.
    for (int pass = 0; pass < 8 && !pendingDestroy_.empty(); ++pass) {
        const double now = TimeState::Get().time + kTimeEpsilon;
        std::vector<Handle<Object>> due;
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

void Scene::CollectSubtree(GameObject& root, std::vector<GameObject*>& subtree) {
    subtree.push_back(&root);
    Transform& transform = root.transform();
    for (int i = 0; i < transform.childCount(); ++i) {
        CollectSubtree(transform.GetChild(i)->gameObject(), subtree);
    }
}

void Scene::DestroyObjectNow(GameObject& object) {
    if (object.destroyed_) {
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* member : subtree) {
        member->destroyed_ = true;
    }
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
            if (component->created_) {
                Guarded(*component, "OnDestroy", [&] { component->OnDestroy(); });
            }
            component->destroyed_ = true;
            StopRoutines(*component);
            CancelCalls(*component);
        }
    }
    object.transform().DetachFromParent();
}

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
    StopRoutines(component);
    CancelCalls(component);
}

void Scene::PurgeDestroyed() {
    auto isGone = [](Component* component) { return component && component->destroyed_; };
    if (iteratingComponents_) {
        std::replace_if(updateOrder_.begin(), updateOrder_.end(), isGone, nullptr);
    } else {
        std::erase_if(updateOrder_,
                      [&](Component* component) { return !component || isGone(component); });
    }
    for (auto& object : objects_) {
        if (!object->destroyed_) {
            std::erase_if(object->components_,
                          [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
        }
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

void Scene::CompactLists() {
    std::erase(updateOrder_, nullptr);
}

// ---------------------------------------------------------------- deferred creation

void Scene::BeginDeferredCreation() {
    ++deferDepth_;
}

void Scene::EndDeferredCreation(bool keep) {
    if (deferDepth_ == 0 || --deferDepth_ > 0) {
        return;
    }
    std::vector<Handle<GameObject>> created;
    for (const Handle<GameObject>& object : deferredObjects_) {
        if (GameObject* alive = object.get()) {
            alive->creationDeferred_ = false;
            created.push_back(object);
        }
    }
    deferredObjects_.clear();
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
    for (const Handle<GameObject>& object : created) {
        if (GameObject* alive = object.get(); alive && !alive->destroyed_) {
            RefreshLiveAll(*alive);
        }
    }
}

// ---------------------------------------------------------------- scheduled calls

void Scene::ScheduleCall(Component& owner, std::string_view operation, float delay,
                         float interval) {
    if (!owner.type().FindOperation(operation)) {
        Log::Warning("cannot schedule " + owner.type().name + "." + std::string(operation) +
                     ": no operation of that name");
        return;
    }
    const double wait = std::isfinite(delay) && delay > 0.0f ? delay : 0.0;
    const float repeat = std::isfinite(interval) && interval > 0.0f ? interval : -1.0f;
    calls_.push_back(ScheduledCall{Handle<Component>(&owner), std::string(operation),
                                   TimeState::Get().time + wait, repeat, nextCallOrder_++});
}

void Scene::CancelCalls(const Component& owner, std::string_view operation) {
    std::erase_if(calls_, [&](const ScheduledCall& call) {
        return call.owner.get() == &owner && call.operation == operation;
    });
}

void Scene::CancelCalls(const Component& owner) {
    std::erase_if(calls_, [&](const ScheduledCall& call) { return call.owner.get() == &owner; });
}

bool Scene::HasCall(const Component& owner, std::string_view operation) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const ScheduledCall& call) {
        return call.owner.get() == &owner && (operation.empty() || call.operation == operation);
    });
}

void Scene::RunScheduledCalls() {
    const double now = TimeState::Get().time + kTimeEpsilon;
    std::erase_if(calls_, [](const ScheduledCall& call) { return !call.owner; });
    std::vector<std::pair<double, uint64_t>> due;
    for (const ScheduledCall& call : calls_) {
        if (call.dueTime <= now) {
            due.emplace_back(call.dueTime, call.order);
        }
    }
    std::sort(due.begin(), due.end());
    for (const auto& [dueTime, order] : due) {
        auto it =
            std::find_if(calls_.begin(), calls_.end(),
                         [order = order](const ScheduledCall& c) { return c.order == order; });
        if (it == calls_.end()) {
            continue;  // cancelled by an earlier call in this pass
        }
        Handle<Component> owner = it->owner;
        const std::string operation = it->operation;
        if (it->interval > 0.0f) {
            // A repeating call runs at most once a frame and keeps its own rhythm.
            it->dueTime += it->interval;
        } else {
            calls_.erase(it);
        }
        if (Component* target = owner.get()) {
            Guarded(*target, operation.c_str(), [&] { target->CallOperation(operation); });
        }
    }
}

// ---------------------------------------------------------------- routines

RoutineId Scene::StartRoutine(Component& owner, Routine routine) {
    if (!routine.handle()) {
        return 0;
    }
    if (!owner.gameObject().activeInHierarchy() || owner.destroyed_) {
        Log::Warning("a routine cannot start on " + owner.type().name + " of inactive object \"" +
                     owner.transform().Path() + "\"");
        return 0;
    }
    auto entry = std::make_unique<RunningRoutine>();
    entry->owner = Handle<Component>(&owner);
    entry->ownerKey = &owner;
    entry->id = nextRoutineId_++;
    entry->root = routine.Release();
    entry->root.promise().state = &entry->state;
    entry->state.leaf = entry->root;
    RunningRoutine& started = *entry;
    routines_.push_back(std::move(entry));
    ResumeRoutine(started);
    return started.id;
}

void Scene::ResumeRoutine(RunningRoutine& routine) {
    routine.running = true;
    routine.state.leaf.resume();
    routine.running = false;
    if (routine.state.failure) {
        Component* owner = routine.owner.get();
        try {
            std::rethrow_exception(routine.state.failure);
        } catch (const MissingReference& missing) {
            if (owner) {
                ReportMissingReference(*owner, "a routine", missing);
            }
        } catch (const std::exception& error) {
            Log::Error(std::string("a routine ended with an error: ") + error.what());
        }
        FinishRoutine(routine);
    } else if (routine.state.done) {
        FinishRoutine(routine);
    }
}

void Scene::FinishRoutine(RunningRoutine& routine) {
    if (routine.finished) {
        return;
    }
    routine.finished = true;
    if (routine.running) {
        // A routine that stops itself is destroyed once it suspends again.
        return;
    }
    if (routine.root) {
        routine.root.destroy();
        routine.root = {};
    }
}

void Scene::StopRoutine(const Component& owner, RoutineId id) {
    for (auto& routine : routines_) {
        if (routine->ownerKey == &owner && routine->id == id) {
            FinishRoutine(*routine);
        }
    }
}

void Scene::StopRoutines(const Component& owner) {
    for (auto& routine : routines_) {
        if (routine->ownerKey == &owner) {
            FinishRoutine(*routine);
        }
    }
}

void Scene::StopObjectRoutines(const GameObject& object) {
    for (auto& routine : routines_) {
        if (!routine->finished && routine->ownerKey->gameObject_ == &object) {
            FinishRoutine(*routine);
        }
    }
}

void Scene::RunRoutines() {
    const TimeState& time = TimeState::Get();
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RunningRoutine& routine = *routines_[i];
        if (routine.finished) {
            continue;
        }
        if (!routine.owner) {
            FinishRoutine(routine);
            continue;
        }
        if (time.frameCount >= routine.state.resumeFrame &&
            time.time + kTimeEpsilon >= routine.state.resumeAt) {
            ResumeRoutine(routine);
        }
    }
    for (auto& routine : routines_) {
        if (routine->finished && routine->root) {
            routine->root.destroy();
            routine->root = {};
        }
    }
    std::erase_if(routines_, [](const auto& routine) { return routine->finished; });
}

// ---------------------------------------------------------------- the frame

void Scene::ReportMissingReference(Component& component, const char* what,
                                   const MissingReference& missing) {
    const std::string path = component.gameObject_ ? component.transform().Path() : "?";
    Log::Error("missing reference in " + component.type().name + " (" + what + ") on \"" + path +
               "\": " + missing.what());
}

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

void Scene::FixedSteps(float deltaSeconds) {
    TimeState& time = TimeState::Get();
    const double step = time.fixedDeltaTime;
    if (time.time - time.fixedTime > kMaxFixedCatchUp) {
        time.fixedTime = time.time - kMaxFixedCatchUp;
    }
    while (time.fixedTime + step <= time.time + kTimeEpsilon) {
        time.fixedTime += step;
        time.inFixedStep = true;
        RunStarts();
        CallLiveComponents(&Component::OnFixedUpdate, "OnFixedUpdate");
        for (auto& system : systems_) {
            system->FixedStep(*this, static_cast<float>(step));
        }
        time.inFixedStep = false;
    }
}

void Scene::CallLiveComponents(void (Component::*call)(), const char* what) {
    // Components added during the pass wait for their start, so the count is fixed here.
    iteratingComponents_ = true;
    const size_t count = updateOrder_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* component = updateOrder_[i];
        if (component && component->live_ && component->started_) {
            Guarded(*component, what, [&] { (component->*call)(); });
        }
    }
    iteratingComponents_ = false;
}

void Scene::Updates() {
    RunStarts();
    CallLiveComponents(&Component::OnUpdate, "OnUpdate");
}

void Scene::LateUpdates() {
    CallLiveComponents(&Component::OnLateUpdate, "OnLateUpdate");
}

void Scene::EndOfFrame() {
    DestroyDue();
    CompactLists();
    if (requestedLoad_ >= 0) {
        const int index = requestedLoad_;
        requestedLoad_ = -1;
        ApplySceneLoad(index);
    }
}

void Scene::Step(float deltaSeconds) {
    Scene* previous = currentScene;
    currentScene = this;
    TimeState& time = TimeState::Get();
    const float delta = std::isfinite(deltaSeconds) && deltaSeconds > 0.0f ? deltaSeconds : 0.0f;
    time.unscaledDeltaTime = delta;
    time.deltaTime = delta * time.timeScale;
    time.time += time.deltaTime;
    ++time.frameCount;

    for (auto& system : systems_) {
        system->BeginFrame(*this);
    }
    FixedSteps(time.deltaTime);
    Updates();
    RunScheduledCalls();
    RunRoutines();
    for (auto& system : systems_) {
        system->Animate(*this, time.deltaTime);
    }
    LateUpdates();
    if (rendering_) {
        for (auto& system : systems_) {
            system->Render(*this);
        }
    }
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
    requestedLoad_ = buildIndex;
}

bool Scene::LoadSceneNow(int buildIndex) {
    return ApplySceneLoad(buildIndex);
}

bool Scene::ApplySceneLoad(int buildIndex) {
    auto it = Builders().find(buildIndex);
    if (it == Builders().end()) {
        Log::Error("scene " + std::to_string(buildIndex) + " is not in the build list");
        return false;
    }
    std::vector<Handle<GameObject>> previous;
    for (GameObject* root : RootObjects()) {
        if (!root->persistent()) {
            previous.emplace_back(root);
        }
    }
    BeginDeferredCreation();
    const bool built = it->second(*this);
    if (!built) {
        EndDeferredCreation(false);
        Log::Error("scene " + std::to_string(buildIndex) + " was refused; keeping the current one");
        return false;
    }
    for (auto& system : systems_) {
        system->SceneUnloading(*this);
    }
    for (const Handle<GameObject>& root : previous) {
        if (GameObject* alive = root.get()) {
            DestroyObjectNow(*alive);
        }
    }
    PurgeDestroyed();
    TimeState::Get().levelLoadTime = TimeState::Get().time;
    buildIndex_ = buildIndex;
    EndDeferredCreation(true);
    for (auto& system : systems_) {
        system->SceneLoaded(*this);
    }
    return true;
}

}  // namespace engine
