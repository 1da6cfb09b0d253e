#pragma once
// The heap allocations of a benchmark program: CountingAllocator.cpp, linked into the
// program, replaces the global operator new and delete (over malloc and free) and counts
// every allocation; it also counts the C heap calls (malloc, calloc, realloc and the aligned
// forms) that libraries make on their own, such as Bullet's allocator or a GL driver.
//
// Attribution (optional, for the frames a benchmark measures): each allocation's call stack
// is walked, and one with a frame inside the GL driver (Mesa, its LLVM, the GL/EGL loaders) is
// counted apart from the program's own. The program's own can be recorded with their stacks,
// to tell where a frame allocated.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// What attribution has counted since it started, by origin.
struct AttributedCounts
{
    int64_t programNews = 0;      // operator new outside the GL driver
    int64_t programHeapCalls = 0; // C heap calls outside the GL driver (under operator new too)
    int64_t driverNews = 0;       // operator new with the GL driver on the stack (LLVM is C++)
    int64_t driverHeapCalls = 0;  // C heap calls with the GL driver on the stack
};

// Starts walking the stack of every allocation, on every thread; takes the address ranges of
// the GL driver's modules loaded by now (call it again after a driver module was loaded).
// `record` keeps the stacks of the program's own allocations, up to MaxRecorded of them;
// `recordDriver` those of the GL driver's operator new too (its LLVM compiling a shader).
void StartAttribution(bool record, bool recordDriver = false);
void StopAttribution() noexcept;
[[nodiscard]] AttributedCounts Attributed() noexcept;
// Names of the GL driver modules that attribution recognised, for the report.
[[nodiscard]] std::vector<std::string> DriverModules();

inline constexpr std::size_t MaxRecorded = 512;
inline constexpr int MaxFrames = 40;

// One of the program's own allocations, with the stack it was made from.
struct RecordedAllocation
{
    bool heapCall = false;   // a C heap call not under operator new (else operator new)
    bool mainThread = false; // made on the thread that started attribution
    bool driver = false;     // inside the GL driver (recorded only when asked for)
    std::size_t bytes = 0;
    int depth = 0;
    void* frames[MaxFrames] = {};
};
// The allocations recorded since the last TakeRecorded (or start), and how many did not fit.
[[nodiscard]] std::vector<RecordedAllocation> TakeRecorded(std::size_t* dropped = nullptr);
// "function at file:line" for each frame of a recorded stack, the allocator's own frames left
// out (from the debug information, through addr2line when it is installed).
[[nodiscard]] std::vector<std::string> DescribeStack(const RecordedAllocation& allocation);

} // namespace Bench
