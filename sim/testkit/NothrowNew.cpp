// The nothrow forms of the allocation operators the test kit replaces (AllocationCounter.cpp
// replaces the others). Without them a `new (std::nothrow)` block would come from the
// sanitizer's or the C++ library's operator and be freed by ours: the sanitizer reports the
// mismatch, and the counter would see releases without allocations. They allocate through the
// replaced operators, as the C++ library's own nothrow forms are specified to.

#include <cstddef>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ::operator delete[](p); }
