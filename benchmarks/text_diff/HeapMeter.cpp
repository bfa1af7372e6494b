/*
 * Stands in for the C allocation functions, passing each request to glibc and counting the block's
 * usable size on the way. Allocations add to a shared running total and may raise the peak; frees
 * subtract from it. `mark` copies the total into the baseline and the peak, so it must come before
 * the code measured and `peakSinceMark` after it. The counters are atomic because any thread may
 * allocate.
 */
#include "HeapMeter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>

// glibc's own allocator, under the names it exports for wrappers like this one.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_atMark{0};

// Counts the usable size, not the requested one, since `released` gets only the pointer and must
// subtract the same number.
void held(void* pointer)
{
    if (!pointer)
        return;
    const std::size_t now = g_held.fetch_add(malloc_usable_size(pointer), std::memory_order_relaxed)
                            + malloc_usable_size(pointer);
    std::size_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads `peak`, so the loop ends once another thread has stored a value at
    // least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void released(void* pointer)
{
    if (pointer)
        g_held.fetch_sub(malloc_usable_size(pointer), std::memory_order_relaxed);
}

} // namespace

void HeapMeter::mark()
{
    const std::size_t now = g_held.load(std::memory_order_relaxed);
    g_atMark.store(now, std::memory_order_relaxed);
    g_peak.store(now, std::memory_order_relaxed);
}

std::size_t HeapMeter::peakSinceMark()
{
    // With 1000 bytes held at the mark and a peak of 1500, this gives 500.
    return g_peak.load(std::memory_order_relaxed) - g_atMark.load(std::memory_order_relaxed);
}

extern "C" {

void* malloc(std::size_t size)
{
    void* pointer = __libc_malloc(size);
    held(pointer);
    return pointer;
}

void* calloc(std::size_t count, std::size_t size)
{
    void* pointer = __libc_calloc(count, size);
    held(pointer);
    return pointer;
}

void* realloc(void* pointer, std::size_t size)
{
    // Read before the call, as the old block may be gone after it.
    const std::size_t before = pointer ? malloc_usable_size(pointer) : 0;
    void* moved = __libc_realloc(pointer, size);
    // A failed realloc leaves the old block allocated, so its bytes stay counted; with size 0
    // glibc frees it and returns null.
    if (moved || size == 0)
        g_held.fetch_sub(before, std::memory_order_relaxed);
    held(moved);
    return moved;
}

void free(void* pointer)
{
    released(pointer);
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    void* pointer = __libc_memalign(alignment, size);
    held(pointer);
    return pointer;
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    void* pointer = memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *out = pointer;
    return 0;
}

} // extern "C"
