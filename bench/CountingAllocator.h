#pragma once
// The heap allocations of a benchmark program: CountingAllocator.cpp, linked into the
// program, replaces the global operator new and delete (over malloc and free) and counts
// every allocation; it also counts the C heap calls (malloc, calloc, realloc and the aligned
// forms) that libraries make on their own, such as Bullet's allocator or a GL driver.

#include <benchmark/benchmark.h>

#include <cstdint>

namespace Bench
{

// Allocations made by the whole program so far (operator new, every form).
[[nodiscard]] int64_t AllocationCount() noexcept;
// C heap calls made so far by any code, those under operator new included; 0 under
// AddressSanitizer, which owns malloc there.
[[nodiscard]] int64_t HeapCallCount() noexcept;

// Allocations counted between construction and Report, divided over the iterations.
class AllocationCounter
{
public:
    AllocationCounter() : m_start(AllocationCount()) {}
    void Report(benchmark::State& state) const
    {
        const auto allocations = static_cast<double>(AllocationCount() - m_start);
        state.counters["allocs/op"] = allocations / static_cast<double>(state.iterations());
    }

private:
    int64_t m_start;
};

} // namespace Bench
