#pragma once
// The heap allocations of a benchmark program: CountingAllocator.cpp, linked into the
// program, replaces the global operator new and delete (over malloc and free) and counts
// every allocation.

#include <cstdint>

namespace Bench
{

// Allocations made by the whole program so far.
[[nodiscard]] int64_t AllocationCount() noexcept;

} // namespace Bench
