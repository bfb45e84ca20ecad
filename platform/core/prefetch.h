#pragma once
#include <cstddef>
#include <cstdint>

namespace engine {

constexpr size_t kCacheLineBytes = 64;

// Asks the memory system for `bytes` from `at` ahead of their use, one cache line at a time.
// Nothing is read and no fault is raised, so an address whose target has gone does no harm;
// null asks for nothing.
inline void PrefetchBytes(const void* at, size_t bytes) {
    if (!at) {
        return;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(at);
    for (size_t offset = 0; offset < bytes; offset += kCacheLineBytes) {
        __builtin_prefetch(reinterpret_cast<const void*>(start + offset));
    }
}

}  // namespace engine
