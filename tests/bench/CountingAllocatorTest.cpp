/*
 * Checks the allocation counters that the benchmarks rely on: how many calls are counted, whose
 * they are and where they were made. Each test reads the counters before and after a known piece
 * of work and compares the difference, since the totals also hold everything allocated earlier in
 * the process. Recorded allocations are kept apart from the counters and are emptied before a test
 * starts attribution. Attribution is stopped before results are collected, so that the test's own
 * vectors and strings are not counted.
 */
#include "bench/CountingAllocator.h"

#include "Engine/Platform/SdlBackend.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{

#if defined(__SANITIZE_ADDRESS__)
// Guards only the checks of C heap calls; the operator new counts are still checked under ASan.
constexpr bool HeapCallsCounted = false; // ASan owns malloc there
#else
constexpr bool HeapCallsCounted = true;
#endif

// Its alignment of 64 is above what plain operator new promises on common platforms, so creating
// one goes through the aligned form.
struct alignas(64) Wide
{
    char bytes[64];
};

// Keeps the compiler from eliding an allocation whose block is never used.
template <class T> T* Kept(T* block)
{
    benchmark::DoNotOptimize(block);
    return block;
}

struct AllocationCase
{
    const char* name;
    std::function<void()> allocateAndFree;
    int64_t news;      // operator new counted
    // Includes the malloc under operator new, so a plain new counts as 1 and 1, while malloc
    // followed by realloc counts as 0 and 2. Freeing is not counted.
    int64_t heapCalls; // C heap calls counted (those under operator new included)
};

TEST(CountingAllocatorTest, CountsEveryFormOfOperatorNewAndEveryCHeapCall)
{
    const std::vector<AllocationCase> cases = {
        {"new", [] { delete Kept(new int(1)); }, 1, 1},
        {"new[]", [] { delete[] Kept(new int[8]); }, 1, 1},
        {"nothrow new", [] { delete Kept(new (std::nothrow) int(2)); }, 1, 1},
        {"aligned new", [] { delete Kept(new Wide()); }, 1, 1},
        {"malloc", [] { std::free(Kept(std::malloc(40))); }, 0, 1},
        {"calloc", [] { std::free(Kept(std::calloc(4, 10))); }, 0, 1},
        {"malloc and realloc", [] { std::free(Kept(std::realloc(Kept(std::malloc(8)), 4000))); }, 0, 2},
    };
    for (const AllocationCase& c : cases)
    {
        // Read inside the loop, after the case table has been built, so the table's own
        // allocations stay out of the difference.
        const int64_t news = Bench::AllocationCount();
        const int64_t calls = Bench::HeapCallCount();
        c.allocateAndFree();
        EXPECT_EQ(Bench::AllocationCount() - news, c.news) << c.name;
        if (HeapCallsCounted)
        {
            EXPECT_EQ(Bench::HeapCallCount() - calls, c.heapCalls) << c.name;
        }
    }
}

// Must not be inlined: a test looks for this function's name in the recorded stack.
[[gnu::noinline]] void* AllocateForTheRecord(std::size_t bytes)
{
    void* block = ::operator new(bytes);
    benchmark::DoNotOptimize(block); // not a tail call: this frame stays on the stack
    return block;
}

bool Mentions(const std::vector<std::string>& stack, const std::string& what)
{
    return std::any_of(stack.begin(), stack.end(),
                       [&](const std::string& line) { return line.find(what) != std::string::npos; });
}

TEST(CountingAllocatorTest, AttributesTheProgramsOwnAllocationsAndRecordsWhereEachWasMade)
{
    (void)Bench::TakeRecorded();
    Bench::StartAttribution(true);
    const Bench::AttributedCounts before = Bench::Attributed();
    // An unusual size, so that the record can be matched to this very call.
    void* block = AllocateForTheRecord(4099);
    const Bench::AttributedCounts after = Bench::Attributed();
    // Stopped before the block is freed and the records are fetched, as fetching them builds a
    // vector.
    Bench::StopAttribution();
    ::operator delete(block);
    const std::vector<Bench::RecordedAllocation> made = Bench::TakeRecorded();

    EXPECT_EQ(after.programNews - before.programNews, 1);
    EXPECT_EQ(after.driverNews - before.driverNews, 0);
    if (HeapCallsCounted)
    {
        EXPECT_EQ(after.programHeapCalls - before.programHeapCalls, 1); // the malloc under it
    }
    ASSERT_EQ(made.size(), 1u); // the operator new; its malloc is not recorded twice
    EXPECT_FALSE(made[0].heapCall);
    EXPECT_TRUE(made[0].mainThread);
    EXPECT_EQ(made[0].bytes, 4099u);
    // Names and source files are looked up with addr2line, so without that tool only the counts
    // and sizes are checked.
    if (std::system("command -v addr2line > /dev/null 2>&1") == 0)
    {
        const std::vector<std::string> stack = Bench::DescribeStack(made[0]);
        ASSERT_FALSE(stack.empty());
        // The first described frame is the caller of operator new, not the allocator.
        EXPECT_NE(stack.front().find("AllocateForTheRecord"), std::string::npos) << stack.front();
        EXPECT_TRUE(Mentions(stack, "CountingAllocatorTest.cpp"));
        EXPECT_FALSE(Mentions(stack, "CountingAllocator.cpp")) << "the allocator's own frames are left out";
    }
}

TEST(CountingAllocatorTest, AttributionStopsAndAllocationsOnOtherThreadsAreMarked)
{
    std::thread worker; // made before attribution: its start allocates
    (void)Bench::TakeRecorded();
    Bench::StartAttribution(true);
    worker = std::thread([] { ::operator delete(AllocateForTheRecord(5003)); });
    worker.join();
    Bench::StopAttribution();
    const Bench::AttributedCounts stopped = Bench::Attributed();
    ::operator delete(AllocateForTheRecord(6007));
    EXPECT_EQ(Bench::Attributed().programNews, stopped.programNews) << "counted after the stop";

    const std::vector<Bench::RecordedAllocation> made = Bench::TakeRecorded();
    // Starting a thread may allocate too, so the record is searched for by its size instead of
    // expecting exactly one.
    const auto fromWorker = std::find_if(made.begin(), made.end(),
                                         [](const Bench::RecordedAllocation& a) { return a.bytes == 5003; });
    ASSERT_NE(fromWorker, made.end());
    EXPECT_FALSE(fromWorker->mainThread);
    // The 6007 bytes were asked for after the stop, so they must appear neither in the counters
    // nor among the records.
    EXPECT_TRUE(std::none_of(made.begin(), made.end(),
                             [](const Bench::RecordedAllocation& a) { return a.bytes == 6007; }));
}

// Compiling a shader allocates inside Mesa (and its LLVM) only: all of it is the driver's.
TEST(CountingAllocatorTest, AllocationsInsideTheGlDriverAreCountedApart)
{
    Engine::SdlBackendOptions options;
    options.hidden = true;
    options.vsync = false;
    std::string error;
    std::unique_ptr<Engine::SdlBackend> window = Engine::SdlBackend::Create(options, &error);
    if (!window)
        GTEST_SKIP() << "no GL window here: " << error;
    static const char* source = "#version 330 core\n"
                                "out vec4 color;\n"
                                "uniform float u_shade;\n"
                                "void main() { color = vec4(u_shade, 0.25, 0.5, 1.0); }\n";
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    // Null lengths tell GL that the source ends with a zero byte.
    glShaderSource(shader, 1, &source, nullptr);

    (void)Bench::TakeRecorded();
    Bench::StartAttribution(true, true);
    // Only the compile call lies between the two readings, so an allocation counted for the
    // program here would be a driver one put on the wrong side.
    const Bench::AttributedCounts before = Bench::Attributed();
    glCompileShader(shader);
    const Bench::AttributedCounts after = Bench::Attributed();
    Bench::StopAttribution();
    glDeleteShader(shader);
    // Receives the number of allocations that could not be kept. A compile may make more than the
    // record holds, so kept and dropped together must equal the driver's operator new count.
    std::size_t dropped = 0;
    const std::vector<Bench::RecordedAllocation> made = Bench::TakeRecorded(&dropped);

    EXPECT_EQ(after.programNews - before.programNews, 0);
    EXPECT_EQ(after.programHeapCalls - before.programHeapCalls, 0);
    // Operator new and C heap calls are added together because how the driver gets its memory is
    // its own choice.
    EXPECT_GT((after.driverNews - before.driverNews) + (after.driverHeapCalls - before.driverHeapCalls), 0);
    EXPECT_FALSE(Bench::DriverModules().empty());
    // Asked for, the driver's operator new is recorded too, and marked as the driver's.
    EXPECT_EQ(static_cast<int64_t>(made.size() + dropped), after.driverNews - before.driverNews);
    EXPECT_TRUE(
        std::all_of(made.begin(), made.end(), [](const Bench::RecordedAllocation& a) { return a.driver; }));
}

} // namespace
