#pragma once
// Counts calls of the global operator new while counting is on, and always keeps the bytes
// live through it. Include this header in exactly one source file of a test or benchmark
// executable: it replaces every plain, array and nothrow form of operator new and delete with
// a malloc/free pair, so memory from any form is freed by the matching replacement (the
// sanitizers report a mismatch otherwise).
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testsupport {

inline std::atomic<bool> countingAllocations{false};
inline std::atomic<long> allocationCount{0};
// Bytes held through operator new now, as the allocator sized the blocks.
inline std::atomic<long long> liveBytes{0};

// Counts the allocations made while it lives.
class AllocationScope {
  public:
    AllocationScope() {
        allocationCount = 0;
        countingAllocations = true;
    }
    ~AllocationScope() { countingAllocations = false; }
    long count() const { return allocationCount; }
};

inline void* CountedAllocate(std::size_t size) noexcept {
    if (countingAllocations) {
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    }
    void* p = std::malloc(size ? size : 1);
    if (p) {
        liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)),
                            std::memory_order_relaxed);
    }
    return p;
}

inline void CountedFree(void* p) noexcept {
    if (p) {
        liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)),
                            std::memory_order_relaxed);
    }
    std::free(p);
}

}  // namespace testsupport

// The replacements pair malloc with free on purpose; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (void* p = testsupport::CountedAllocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = testsupport::CountedAllocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return testsupport::CountedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return testsupport::CountedAllocate(size);
}
void operator delete(void* p) noexcept {
    testsupport::CountedFree(p);
}
void operator delete[](void* p) noexcept {
    testsupport::CountedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    testsupport::CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    testsupport::CountedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    testsupport::CountedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    testsupport::CountedFree(p);
}
