// One allocation made to fail on purpose, as memory running out would: on
// the calling thread, after a given number more succeed, the next
// operator new throws std::bad_alloc, and the ones after it succeed again.
// It replaces the program's operator new: include it in one source file of a
// test program, and nowhere else.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace selftest {

// How many allocations on this thread succeed before the one that fails;
// below zero, none fails.
inline thread_local std::ptrdiff_t t_allocations_before_failure = -1;

inline void fail_allocation_after(std::size_t successes) {
    t_allocations_before_failure = static_cast<std::ptrdiff_t>(successes);
}

}  // namespace selftest

namespace selftest::detail {

inline void* allocate(std::size_t size) {
    if (t_allocations_before_failure >= 0 && t_allocations_before_failure-- == 0) throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

inline void* allocate_or_null(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace selftest::detail

// Every form that allocates without an alignment of its own, and every
// matching release: memory from these is malloc's, and a form left out would
// pair another allocator's memory with free (which AddressSanitizer reports).
void* operator new(std::size_t size) { return selftest::detail::allocate(size); }
void* operator new[](std::size_t size) { return selftest::detail::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return selftest::detail::allocate_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return selftest::detail::allocate_or_null(size);
}

// The compiler cannot tell that free matches these once they are inlined
// into their callers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
#pragma GCC diagnostic pop
