#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/system.h"

namespace engine {

// A scene's pool of job threads for per-frame work that touches no shared state. ParallelFor
// spreads the indices of a batch over the pool and the calling thread and returns when every
// index has run; each call gets the index and the number of the thread running it, so a job
// can write to per-thread scratch. Which thread runs which index varies from run to run:
// jobs must not depend on it, and their results are applied by the caller afterwards, in
// index order, to keep runs deterministic. A scene without this system runs such work inline.
class JobSystem : public System {
  public:
    static constexpr int kMaxThreads = 64;

    // Threads that run jobs, the calling one included: [1, kMaxThreads] (clamped); 1 runs
    // every batch on the calling thread.
    explicit JobSystem(int threads);
    ~JobSystem() override;
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    int threadCount() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs job(index, thread) for every index in [0, count), thread in [0, threadCount());
    // the calling thread is thread 0. Not reentrant: a job must not start a batch.
    template <class Job>
    void ParallelFor(int count, Job&& job) {
        Run(count, &CallJob<Job>, &job);
    }

  private:
    using Trampoline = void (*)(void* job, int index, int thread);
    template <class Job>
    static void CallJob(void* job, int index, int thread) {
        (*static_cast<Job*>(job))(index, thread);
    }
    void Run(int count, Trampoline call, void* job);
    // Takes indices of the current batch until none are left; returns how many it ran.
    int Drain(int thread);
    void WorkerLoop(int thread);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    uint64_t batch_ = 0;  // counts batches; workers wake when it changes
    bool stopping_ = false;
    int busyWorkers_ = 0;  // workers not yet back from the latest batch
    Trampoline call_ = nullptr;
    void* job_ = nullptr;
    int count_ = 0;
    int finished_ = 0;  // indices of the latest batch that have run
    std::atomic<int> next_{0};
};

}  // namespace engine
