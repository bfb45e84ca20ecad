#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/system.h"

namespace engine {

// Builds a scene's objects into an empty scene; returns false (after logging why) to refuse.
using SceneBuilder = std::function<bool(Scene&)>;

namespace detail {
// One component in a per-type list, keyed by its object's creation and its own attachment.
struct TypeListEntry {
    uint64_t objectOrder = 0;
    uint64_t componentOrder = 0;
    Component* component = nullptr;
    void* typed = nullptr;  // the component as the list's type
};
struct TypeList {
    void* (*cast)(Component*) = nullptr;  // the component as the list's type, or nullptr
    std::vector<TypeListEntry> entries;   // sorted by (objectOrder, componentOrder)
};
}  // namespace detail

// The scenes of the game by build index (0 the menu, 1 the game).
namespace SceneList {
void Register(int buildIndex, SceneBuilder builder);
bool Has(int buildIndex);
}  // namespace SceneList

// The running world: owns every scene object, its systems and the frame loop. One scene is
// current at a time (the last one constructed that is still alive).
class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene* Current();

    // Objects.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Destroys an object (with its children) or a component after `delay` seconds of game time,
    // at the end of that frame. The first request for a target wins.
    void Destroy(Object& target, float delay = 0.0f);
    void Destroy(const Handle<GameObject>& target, float delay = 0.0f);
    // Destroys at once, with disable and destroy calls (for loaders and tests).
    void DestroyImmediate(Object& target);
    bool IsDestroyPending(const Object& target) const;

    // Live objects in creation order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> RootObjects() const;
    // Search active objects: by name, or a '/'-separated path from a root. While a scene load
    // builds its scene, the objects of the scene it replaces are not found, so the builder
    // finds its own.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
    // Components of type T (or derived from it) on live objects, active ones only unless
    // asked, in the order of the objects' creation and then of the components on each. Served
    // from a per-type list that the scene keeps as components come and go, so a call costs
    // the number of such components, not the number of objects.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const detail::TypeListEntry& entry : TypeListOf<T>().entries) {
            if (Findable(entry, includeInactive)) {
                return static_cast<T*>(entry.typed);
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        FindObjectsOfType(found, includeInactive);
        return found;
    }
    // The same into `found`, cleared first: a caller that keeps its vector reuses its capacity.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& found, bool includeInactive = false) const {
        found.clear();
        for (const detail::TypeListEntry& entry : TypeListOf<T>().entries) {
            if (Findable(entry, includeInactive)) {
                found.push_back(static_cast<T*>(entry.typed));
            }
        }
    }
    // Calls `visit(T&)` for each of them, in the same order, without a list. `visit` must not
    // add or destroy components.
    template <class T, class Visit>
    void ForEachObjectOfType(Visit&& visit, bool includeInactive = false) const {
        for (const detail::TypeListEntry& entry : TypeListOf<T>().entries) {
            if (Findable(entry, includeInactive)) {
                visit(*static_cast<T*>(entry.typed));
            }
        }
    }

    // Systems, found by type; GetSystem gives nullptr when absent.
    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& added = *system;
        systemIndex_[std::type_index(typeid(T))] = system.get();
        systems_.push_back(std::move(system));
        return added;
    }
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        return AddSystem(std::make_unique<T>(std::forward<Args>(args)...));
    }
    template <class T>
    T* GetSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Tells every system the app paused or resumed, or is short of memory.
    void NotifyAppPaused(bool paused);
    void NotifyDropCaches();

    // One frame of `deltaSeconds` of real time (scaled by Time::timeScale), in the fixed order.
    void Step(float deltaSeconds);
    // Steps frames of a fixed duration.
    void Run(int frames, float deltaSeconds = 1.0f / 60.0f);
    void SetRendering(bool rendering) { rendering_ = rendering; }

    // Scene loading by build index: takes effect at the end of the frame.
    void LoadScene(int buildIndex);
    int buildIndex() const { return buildIndex_; }
    // Loads at once (used at start-up and by tests); false when the scene was refused.
    bool LoadSceneNow(int buildIndex);

    // Objects created between Begin and End get their creation and enable calls only at End,
    // after every object and field exists. End(false) discards them without any call.
    void BeginDeferredCreation();
    void EndDeferredCreation(bool keep);
    // True while End runs the creation and enable calls of the held objects (scene and
    // template loads): a component can tell a loaded object from one added in code.
    bool creatingLoadedObjects() const { return creatingLoadedObjects_ > 0; }

    // Engine-wide hooks for other modules.
    void ScheduleCall(Component& owner, std::string_view operation, float delay, float interval);
    void CancelCalls(const Component& owner, std::string_view operation);
    void CancelCalls(const Component& owner);
    bool HasCall(const Component& owner, std::string_view operation) const;
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(const Component& owner, RoutineId id);
    void StopRoutines(const Component& owner);
    // Calls `call` on a component, ending it on a missing reference (logged as an error).
    template <class F>
    void Guarded(Component& component, const char* what, F&& call) {
        try {
            call();
        } catch (const MissingReference& missing) {
            ReportMissingReference(component, what, missing);
        }
    }

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct ScheduledCall {
        Handle<Component> owner;
        std::string operation;
        double dueTime;
        float interval;
        uint64_t order;
    };
    struct RunningRoutine {
        Handle<Component> owner;
        const Component* ownerKey;
        RoutineId id;
        std::coroutine_handle<Routine::promise_type> root;
        detail::RoutineState state;
        bool running = false;
        bool finished = false;
    };
    struct PendingDestroy {
        Handle<Object> target;
        double dueTime;
    };

    void MarkReplaced(const std::vector<Handle<GameObject>>& roots, bool replaced);
    bool BeingReplaced(const GameObject& object) const;
    void Register(GameObject& object);
    void Register(Component& component);
    template <class T>
    const detail::TypeList& TypeListOf() const {
        return TypeListFor(
            typeid(T), [](Component* component) -> void* { return dynamic_cast<T*>(component); });
    }
    // The list of one type, built by a walk over the scene on its first use.
    const detail::TypeList& TypeListFor(std::type_index type, void* (*cast)(Component*)) const;
    static detail::TypeListEntry ListEntryOf(Component& component, void* typed);
    void AddToTypeLists(Component& component);
    void PurgeTypeLists();
    static bool Findable(const detail::TypeListEntry& entry, bool includeInactive) {
        const GameObject& object = *entry.component->gameObject_;
        return !entry.component->destroyed_ && !object.destroyed_ &&
               (includeInactive || object.activeInHierarchy_);
    }
    void RunCreation(GameObject& object);
    void RefreshLive(Component& component);
    void RefreshLiveAll(GameObject& object);
    void StopObjectRoutines(const GameObject& object);

    void RunStarts();
    void CallLiveComponents(const std::vector<Component*>& receivers, void (Component::*call)(),
                            const char* what);
    void FixedSteps(float deltaSeconds);
    void Updates();
    void RunScheduledCalls();
    void RunRoutines();
    void LateUpdates();
    void EndOfFrame();
    void DestroyDue();
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void CompactLists();
    bool ApplySceneLoad(int buildIndex);
    void ResumeRoutine(RunningRoutine& routine);
    void FinishRoutine(RunningRoutine& routine);
    void PurgeDestroyed();
    void CollectSubtree(GameObject& root, std::vector<GameObject*>& subtree);
    void ReportMissingReference(Component& component, const char* what,
                                const MissingReference& missing);

    std::vector<std::unique_ptr<GameObject>> objects_;
    // Components in the order they were added, one list per per-frame call, each holding
    // only the components whose type overrides that call.
    std::vector<Component*> updateOrder_;
    std::vector<Component*> lateUpdateOrder_;
    std::vector<Component*> fixedUpdateOrder_;
    std::vector<Handle<Component>> pendingStart_;
    std::vector<std::unique_ptr<System>> systems_;
    std::map<std::type_index, System*> systemIndex_;
    mutable std::unordered_map<std::type_index, std::unique_ptr<detail::TypeList>> typeLists_;
    uint64_t nextAttachOrder_ = 1;
    std::vector<ScheduledCall> calls_;
    std::vector<std::unique_ptr<RunningRoutine>> routines_;
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<Handle<GameObject>> deferredObjects_;
    int deferDepth_ = 0;
    bool replacing_ = false;  // a load is building the scene that replaces the current one
    int creatingLoadedObjects_ = 0;
    uint64_t nextCallOrder_ = 1;
    RoutineId nextRoutineId_ = 1;
    double accumulator_ = 0.0;
    bool rendering_ = false;
    bool iteratingComponents_ = false;
    int buildIndex_ = -1;
    int requestedLoad_ = -1;
    Scene* previousCurrent_ = nullptr;
};

}  // namespace engine
