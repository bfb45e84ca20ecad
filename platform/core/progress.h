#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Where a long task (a scene load, a navigation bake) has got to: the innermost running
// task's name and its fraction done, and how many tasks are open (0 once the last ends).
struct ProgressStatus {
    std::string task;
    float fraction = 0.0f;  // [0, 1]
    int depth = 0;
};

// Long tasks report here so that a window or a terminal can show a loading screen. Tasks
// nest (a bake inside a scene load); the listener hears every begin, report and end. One
// thread; no locking.
namespace Progress {
void Begin(std::string_view task);
// The innermost task's fraction done, clamped to [0, 1]; ignored outside any task.
void Report(float fraction);
void End();

using Listener = std::function<void(const ProgressStatus&)>;
// One listener at a time (the game's loading screen); an empty one removes it.
void SetListener(Listener listener);

// Begins a task for the life of the scope.
class Scope {
  public:
    explicit Scope(std::string_view task) { Begin(task); }
    ~Scope() { End(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};
}  // namespace Progress

}  // namespace engine
