#include "platform/core/job_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace engine {
namespace {

// Batches of every size back to back, each job on the caller's stack: a batch returns with
// every index run exactly once and its writes seen, and no worker that woke late runs an index
// of a batch that has returned (its job is gone by then).
TEST(JobSystemTest, BackToBackBatchesRunEachIndexOnceAndNoneAfterReturning) {
    for (int threads : {1, 2, 4, 8}) {
        JobSystem jobs(threads);
        ASSERT_EQ(jobs.threadCount(), threads);
        for (int batch = 0; batch < 300; ++batch) {
            const int count = batch % 37;  // empty, smaller and larger than the chunks
            std::vector<int> runs(static_cast<size_t>(count), 0);
            std::atomic<bool> returned{false};
            std::atomic<int> lateRuns{0};
            std::atomic<int> badThreads{0};
            jobs.ParallelFor(count, [&](int index, int thread) {
                if (returned.load()) {
                    lateRuns.fetch_add(1);
                }
                if (thread < 0 || thread >= threads) {
                    badThreads.fetch_add(1);
                }
                ++runs[static_cast<size_t>(index)];
            });
            returned.store(true);
            for (int index = 0; index < count; ++index) {
                ASSERT_EQ(runs[static_cast<size_t>(index)], 1)
                    << threads << " threads, batch " << batch << ", index " << index;
            }
            EXPECT_EQ(lateRuns.load(), 0);
            EXPECT_EQ(badThreads.load(), 0);
        }
    }
}

}  // namespace
}  // namespace engine
