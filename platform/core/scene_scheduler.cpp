// The scene's scheduler: calls scheduled by name and resumable routines, run in step 4 of the
// frame.
#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace engine {

// RunRoutines compares resumeAt with this same time and resumeFrame with the frame count below, so
// wait targets must be computed from these two clocks.
double RoutineClockTime() {
    return TimeState::Get().time;
}
int64_t RoutineClockFrame() {
    return TimeState::Get().frameCount;
}

// ---------------------------------------------------------------- scheduled calls

void Scene::ScheduleCall(Component& owner, std::string_view operation, float delay,
                         float interval) {
    // Checked when scheduling, so a misspelled name is reported at once and nothing is queued.
    if (!owner.type().FindOperation(operation)) {
        Log::Warning("cannot schedule " + owner.type().name + "." + std::string(operation) +
                     ": no operation of that name");
        return;
    }
    // A negative, NaN or infinite delay counts as zero: the call is due at the next
    // RunScheduledCalls.
    const double wait = std::isfinite(delay) && delay > 0.0f ? delay : 0.0;
    // -1 marks a call that runs once; zero, negative and non-finite intervals all end up there.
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

// An empty operation name matches any call of the owner.
bool Scene::HasCall(const Component& owner, std::string_view operation) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const ScheduledCall& call) {
        return call.owner.get() == &owner && (operation.empty() || call.operation == operation);
    });
}

void Scene::RunScheduledCalls() {
    const double now = TimeState::Get().time + TimeState::kDueEpsilon;
    std::erase_if(calls_, [](const ScheduledCall& call) { return !call.owner; });
    // Due calls are listed before any runs, so one scheduled during this pass waits for the next
    // even with zero delay. Sorting the pairs orders by due time, then by scheduling order.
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
        // Copied out because erasing the entry, or an operation that schedules or cancels calls,
        // can invalidate the iterator.
        Handle<Component> owner = it->owner;
        const std::string operation = it->operation;
        // Updated before the operation runs, so it can cancel its own repetition. With interval
        // 0.5, a call due at 10.0 but run at 10.02 is next due at 10.5, not 10.52.
        if (it->interval > 0.0f) {
            // A repeating call runs at most once a frame and keeps its own rhythm.
            it->dueTime += it->interval;
        } else {
            calls_.erase(it);
        }
        // An earlier call in this pass may have destroyed the owner.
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
    // Held by pointer because the coroutine's promise keeps the address of `state`, which must not
    // move when routines_ grows.
    auto entry = std::make_unique<RunningRoutine>();
    entry->owner = Handle<Component>(&owner);
    entry->ownerKey = &owner;
    entry->id = nextRoutineId_++;
    entry->root = routine.Release();
    entry->root.promise().state = &entry->state;
    entry->state.leaf = entry->root;
    RunningRoutine& started = *entry;
    routines_.push_back(std::move(entry));
    // Runs the routine up to its first suspension before returning, so it may already have ended
    // when the caller receives the id. Id 0 means it was not started.
    ResumeRoutine(started);
    return started.id;
}

void Scene::ResumeRoutine(RunningRoutine& routine) {
    // While this is set, FinishRoutine only marks the routine, since destroying a coroutine that
    // is executing is undefined.
    routine.running = true;
    routine.state.leaf.resume();
    routine.running = false;
    // An exception kept in the state is rethrown here only to sort it by type; it is logged and
    // goes no further, so other routines carry on.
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
        // Cleared so the sweep in RunRoutines does not destroy the same coroutine twice.
        routine.root = {};
    }
}

// Id and owner must both match. The entry stays in the list, marked finished, so stopping is
// possible while RunRoutines is looping.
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
    // Routines started during the loop have already run to their first suspension, so they are
    // left for the next frame. Indexing copes with the list growing meanwhile.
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
        // Both conditions must hold: the frame has been reached and the time has come.
        if (time.frameCount >= routine.state.resumeFrame &&
            time.time + TimeState::kDueEpsilon >= routine.state.resumeAt) {
            ResumeRoutine(routine);
        }
    }
    // Frees routines that stopped themselves while running, whose coroutine FinishRoutine had to
    // leave alone. Entries are erased only after this, since dropping one first would lose the
    // handle.
    for (auto& routine : routines_) {
        if (routine->finished && routine->root) {
            routine->root.destroy();
            routine->root = {};
        }
    }
    std::erase_if(routines_, [](const auto& routine) { return routine->finished; });
}

}  // namespace engine
