/*
 * Keeps open tasks on a stack: beginning pushes, ending pops and reporting changes the top entry.
 * After each of these the listener receives the innermost task, so ending a nested task shows the
 * outer one again at its last fraction.
 */
#include "platform/core/progress.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

struct ProgressState {
    Progress::Listener listener;
    std::vector<ProgressStatus> open;  // outermost first
};

ProgressState& Tasks() {
    static ProgressState state;
    return state;
}

void Notify() {
    ProgressState& state = Tasks();
    if (!state.listener) {
        return;
    }
    ProgressStatus status = state.open.empty() ? ProgressStatus{} : state.open.back();
    // Stored entries keep depth 0; the real depth is filled in on this copy.
    status.depth = static_cast<int>(state.open.size());
    state.listener(status);
}

}  // namespace

namespace Progress {

void Begin(std::string_view task) {
    Tasks().open.push_back(ProgressStatus{std::string(task), 0.0f, 0});
    Notify();
}

void Report(float fraction) {
    ProgressState& state = Tasks();
    if (state.open.empty()) {
        return;
    }
    // Clamping would let NaN through, so non-finite values become 0 first.
    state.open.back().fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    Notify();
}

void End() {
    ProgressState& state = Tasks();
    if (state.open.empty()) {
        return;
    }
    state.open.pop_back();
    Notify();
}

void SetListener(Listener listener) {
    Tasks().listener = std::move(listener);
}

}  // namespace Progress
}  // namespace engine
