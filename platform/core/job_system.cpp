#include "platform/core/job_system.h"

#include <algorithm>

namespace engine {
namespace {

// Indices a thread takes at a time: enough to keep the shared counter cool, few enough that
// threads finish a batch together.
constexpr int kJobChunk = 8;

}  // namespace

JobSystem::JobSystem(int threads) {
    const int total = std::clamp(threads, 1, kMaxThreads);
    for (int thread = 1; thread < total; ++thread) {
        workers_.emplace_back([this, thread] { WorkerLoop(thread); });
    }
}

JobSystem::~JobSystem() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void JobSystem::Run(int count, Trampoline call, void* job) {
    if (count <= 0) {
        return;
    }
    if (workers_.empty()) {
        for (int index = 0; index < count; ++index) {
            call(job, index, 0);
        }
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A worker that woke late for the last batch, after its indices were all taken, has
        // to be back before that batch's state is reset.
        done_.wait(lock, [this] { return busyWorkers_ == 0; });
        call_ = call;
        job_ = job;
        count_ = count;
        finished_ = 0;
        next_.store(0, std::memory_order_relaxed);
        busyWorkers_ = static_cast<int>(workers_.size());
        ++batch_;
    }
    wake_.notify_all();
    const int ran = Drain(0);
    // Done once every index has run: a worker the machine has not woken yet (under load) is
    // not waited for here.
    std::unique_lock<std::mutex> lock(mutex_);
    finished_ += ran;
    done_.wait(lock, [this] { return finished_ == count_; });
}

int JobSystem::Drain(int thread) {
    int ran = 0;
    while (true) {
        const int first = next_.fetch_add(kJobChunk, std::memory_order_relaxed);
        if (first >= count_) {
            return ran;
        }
        const int last = std::min(first + kJobChunk, count_);
        for (int index = first; index < last; ++index) {
            call_(job_, index, thread);
        }
        ran += last - first;
    }
}

void JobSystem::WorkerLoop(int thread) {
    uint64_t seen = 0;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
            if (stopping_) {
                return;
            }
            seen = batch_;
        }
        const int ran = Drain(thread);
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ += ran;
        --busyWorkers_;
        done_.notify_all();
    }
}

}  // namespace engine
