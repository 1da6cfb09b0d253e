/*
 * Replaces the global operator new and delete and, unless AddressSanitizer is on, the C heap
 * functions, so that allocations are counted before they are served. While attribution is on, the
 * stack is walked too, and a frame inside a GL driver module charges the allocation to the driver
 * instead of the program. t_newOrigin carries that verdict from operator new to the malloc beneath
 * it. StartAttribution must run once the driver is loaded, since it collects the address ranges;
 * TakeRecorded and DescribeStack turn the kept stacks into text afterwards.
 */
#include "bench/CountingAllocator.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer brings its own malloc, so the C heap functions are left to it and HeapCallCount
// stays at 0.
#define NAVAL_COUNT_HEAP_CALLS 0
#else
#define NAVAL_COUNT_HEAP_CALLS 1
#endif

namespace
{
// Both counters are constant-initialised, so allocations made by constructors before main are
// counted properly.
std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_heapCalls{0};

// Attribution. Nothing here allocates while an allocation is being attributed: the ranges,
// counts and records are fixed arrays filled before or during the measured frames.
enum Origin : int
{
    // PROGRAM and DRIVER are indexes into g_news and g_calls and must stay 0 and 1; UNATTRIBUTED
    // is a marker and must not reach an index.
    PROGRAM = 0,
    DRIVER = 1,
    UNATTRIBUTED = -1
};

// Half-open: begin belongs to the range, end does not.
struct Range
{
    uintptr_t begin;
    uintptr_t end;
};
constexpr std::size_t MaxRanges = 512;
constexpr std::size_t MaxDriverModules = 48;
constexpr std::size_t ModuleNameBytes = 160;

Range g_driverRanges[MaxRanges];
std::size_t g_driverRangeCount = 0; // written only while attribution is off
char g_driverModules[MaxDriverModules][ModuleNameBytes];
std::size_t g_driverModuleCount = 0;

std::atomic<bool> g_attributing{false};
std::atomic<bool> g_recording{false};
std::atomic<bool> g_recordingDriver{false};
pthread_t g_mainThread;
// Indexed by Origin. StartAttribution does not clear these, so a measurement is the difference
// between two calls of Attributed.
std::atomic<int64_t> g_news[2];
std::atomic<int64_t> g_calls[2];
Bench::RecordedAllocation g_recorded[Bench::MaxRecorded];
// Counts claimed slots and runs on past MaxRecorded when the table is full.
std::atomic<std::size_t> g_recordedCount{0};
std::atomic<std::size_t> g_recordedDropped{0};

thread_local bool t_inside = false;          // walking a stack: what that allocates passes uncounted
thread_local int t_newOrigin = UNATTRIBUTED; // the origin of the operator new whose malloc follows

// The GL driver: Mesa's drivers and loaders, the LLVM its software renderer compiles with, and
// the GL function loader in front of them.
bool IsDriverModule(const char* path)
{
    static constexpr const char* names[] = {"libGL",   "libEGL",   "libOpenGL", "_dri.so", "libglapi",
                                            "libLLVM", "libepoxy", "libgbm",    "libdrm",  "libgallium"};
    // Only the file name is compared, so a directory cannot match: "/opt/libGL/libfoo.so" is
    // tested as "libfoo.so".
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    for (const char* name : names)
        if (std::strstr(base, name))
            return true;
    return false;
}

int CollectDriverModule(dl_phdr_info* info, std::size_t, void*)
{
    // Returning 0 makes dl_iterate_phdr go on to the next module; another value would end the
    // walk.
    if (!info->dlpi_name || !IsDriverModule(info->dlpi_name))
        return 0;
    // A full name table only shortens the list of names; the ranges that decide the origin are
    // still collected below.
    if (g_driverModuleCount < MaxDriverModules)
    {
        std::snprintf(g_driverModules[g_driverModuleCount], ModuleNameBytes, "%s", info->dlpi_name);
        ++g_driverModuleCount;
    }
    for (int i = 0; i < info->dlpi_phnum && g_driverRangeCount < MaxRanges; ++i)
    {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        // Segment addresses are relative to the load base. A base of 0x7f0000000000 with p_vaddr
        // 0x1000 and p_memsz 0x500 gives the range from 0x7f0000001000 up to 0x7f0000001500.
        const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        g_driverRanges[g_driverRangeCount++] = {begin, begin + segment.p_memsz};
    }
    return 0;
}

// One driver frame anywhere in the stack is enough, so what the driver allocates through another
// library is still charged to the driver.
bool InDriver(void* const* frames, int depth)
{
    for (int f = 0; f < depth; ++f)
    {
        const auto address = reinterpret_cast<uintptr_t>(frames[f]);
        for (std::size_t r = 0; r < g_driverRangeCount; ++r)
            if (address >= g_driverRanges[r].begin && address < g_driverRanges[r].end)
                return true;
    }
    return false;
}

void Record(bool heapCall, bool driver, std::size_t bytes, void* const* frames, int depth)
{
    // The atomic increment gives each thread a slot of its own, so the record can be filled
    // without a lock.
    const std::size_t slot = g_recordedCount.fetch_add(1, std::memory_order_relaxed);
    if (slot >= Bench::MaxRecorded)
    {
        g_recordedDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    Bench::RecordedAllocation& r = g_recorded[slot];
    r.heapCall = heapCall;
    r.driver = driver;
    r.mainThread = pthread_equal(pthread_self(), g_mainThread) != 0;
    r.bytes = bytes;
    r.depth = depth;
    std::memcpy(r.frames, frames, sizeof(void*) * static_cast<std::size_t>(depth));
}

// Called for each of the program's own allocations while attribution is on: a place for a
// debugger's breakpoint ("break ProgramAllocationMade") to see one with its full stack.
extern "C" __attribute__((noinline)) void ProgramAllocationMade()
{
    // The empty asm keeps the compiler from dropping calls to a function without effects.
    asm volatile("");
}

// Walks the stack of an allocation being made and counts it by origin.
__attribute__((noinline)) Origin Attribute(bool heapCall, std::size_t bytes)
{
    void* frames[Bench::MaxFrames];
    // The walk may allocate. With the flag set, CountNew and CountHeapCall return at once;
    // otherwise such an allocation would start another walk, without end.
    t_inside = true;
    const int depth = backtrace(frames, Bench::MaxFrames);
    t_inside = false;
    const Origin origin = InDriver(frames, depth) ? DRIVER : PROGRAM;
    (heapCall ? g_calls : g_news)[origin].fetch_add(1, std::memory_order_relaxed);
    if (origin == PROGRAM)
        ProgramAllocationMade();
    // The program's operator news and heap calls are both recorded, the driver's only for operator
    // new.
    if (origin == PROGRAM && g_recording.load(std::memory_order_relaxed))
        Record(heapCall, false, bytes, frames, depth);
    else if (origin == DRIVER && !heapCall && g_recordingDriver.load(std::memory_order_relaxed))
        Record(false, true, bytes, frames, depth);
    return origin;
}

// Counts an operator new about to be made; attributes it when attribution is on.
void CountNew(std::size_t size)
{
    if (t_inside)
        return;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Kept for CountHeapCall, so that the malloc serving this operator new is not walked a second
    // time.
    if (g_attributing.load(std::memory_order_relaxed))
        t_newOrigin = Attribute(false, size);
}

[[maybe_unused]] void CountHeapCall(std::size_t size)
{
    if (t_inside)
        return;
    g_heapCalls.fetch_add(1, std::memory_order_relaxed);
    // With attribution on, one operator new of the program adds 1 to g_allocations and
    // g_news[PROGRAM]; the malloc under it then adds 1 to g_heapCalls and g_calls[PROGRAM] here.
    if (t_newOrigin != UNATTRIBUTED)
    {
        g_calls[t_newOrigin].fetch_add(1, std::memory_order_relaxed); // the operator new's own call
        // Cleared at once, or the thread's next plain malloc would inherit this origin without a
        // walk.
        t_newOrigin = UNATTRIBUTED;
    }
    else if (g_attributing.load(std::memory_order_relaxed))
        Attribute(true, size);
}

void* Allocate(std::size_t size)
{
    CountNew(size);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    void* p = std::malloc(size ? size : 1);
    // Needed where the C heap is not counted, because CountHeapCall does not clear the marker
    // there.
    t_newOrigin = UNATTRIBUTED;
    if (p)
        return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    CountNew(size);
    const auto align = static_cast<std::size_t>(alignment);
    // For example 20 bytes at alignment 16 become 35 / 16 * 16 = 32. A size of 0 stays 0, and one
    // whole alignment is asked for instead.
    const std::size_t rounded = (size + align - 1) / align * align; // aligned_alloc wants a multiple
    void* p = std::aligned_alloc(align, rounded ? rounded : align);
    t_newOrigin = UNATTRIBUTED;
    if (p)
        return p;
    throw std::bad_alloc();
}

// addr2line's answer for some addresses of one module: per address, its (inlined) frames.
std::map<uintptr_t, std::vector<std::string>> LookUp(const char* module,
                                                     const std::vector<uintptr_t>& offsets)
{
    std::map<uintptr_t, std::vector<std::string>> found;
    // The parser below relies on these flags: -a prints the address ahead of its frames, -f a
    // function line before each place, and -i the inlined callers as further pairs.
    std::string command = "addr2line -a -C -f -i -e '";
    command += module;
    command += "'";
    for (uintptr_t offset : offsets)
    {
        char text[32];
        std::snprintf(text, sizeof text, " 0x%lx", static_cast<unsigned long>(offset));
        command += text;
    }
    // If addr2line is missing, its output is empty and so is the map; DescribeStack then falls
    // back on the dynamic symbols.
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return found;
    char line[1024];
    std::vector<std::string>* current = nullptr;
    std::string function;
    while (std::fgets(line, sizeof line, pipe))
    {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // An address line opens an entry and the lines after it come in pairs: "Foo::Bar()"
        // followed by "foo.cpp:12" is stored as "Foo::Bar() at foo.cpp:12".
        if (text.rfind("0x", 0) == 0)
        {
            current = &found[std::strtoul(text.c_str(), nullptr, 16)];
            function.clear();
        }
        else if (current && function.empty())
            function = text;
        else if (current)
        {
            current->push_back(function + " at " + text);
            function.clear();
        }
    }
    pclose(pipe);
    return found;
}

bool IsAllocatorFrame(const std::string& frame)
{
    // The space after the C names makes them match whole names, as in "malloc in libc.so.6", and
    // not "malloc_usable_size".
    static constexpr const char* names[] = {
        "CountingAllocator.cpp", "operator new", "backtrace", "malloc ", "calloc ", "realloc ", "memalign "};
    for (const char* name : names)
        if (frame.find(name) != std::string::npos)
            return true;
    return false;
}

} // namespace

int64_t Bench::AllocationCount() noexcept
{
    return g_allocations.load(std::memory_order_relaxed);
}

int64_t Bench::HeapCallCount() noexcept
{
    return g_heapCalls.load(std::memory_order_relaxed);
}

void Bench::StartAttribution(bool record, bool recordDriver)
{
    // Attribution goes off first because the range tables, which Attribute reads without a lock,
    // are rewritten below.
    StopAttribution();
    {
        void* prime[2];
        backtrace(prime, 2); // the first walk loads the unwinder, allocating
    }
    g_driverRangeCount = 0;
    g_driverModuleCount = 0;
    // A driver module loaded after this point has no range, and its allocations would count as the
    // program's.
    dl_iterate_phdr(CollectDriverModule, nullptr);
    g_mainThread = pthread_self();
    g_recording.store(record, std::memory_order_relaxed);
    g_recordingDriver.store(recordDriver, std::memory_order_relaxed);
    // Switched on last, when the ranges, the main thread and the recording flags are in place.
    g_attributing.store(true, std::memory_order_seq_cst);
}

void Bench::StopAttribution() noexcept
{
    // Counts and records are left as they are, to be read after stopping.
    g_attributing.store(false, std::memory_order_seq_cst);
    g_recording.store(false, std::memory_order_relaxed);
    g_recordingDriver.store(false, std::memory_order_relaxed);
}

Bench::AttributedCounts Bench::Attributed() noexcept
{
    AttributedCounts counts;
    counts.programNews = g_news[PROGRAM].load(std::memory_order_relaxed);
    counts.programHeapCalls = g_calls[PROGRAM].load(std::memory_order_relaxed);
    counts.driverNews = g_news[DRIVER].load(std::memory_order_relaxed);
    counts.driverHeapCalls = g_calls[DRIVER].load(std::memory_order_relaxed);
    return counts;
}

std::vector<std::string> Bench::DriverModules()
{
    return {g_driverModules, g_driverModules + g_driverModuleCount};
}

// To be called with attribution off: Record claims its slot before filling it, so a copy taken
// meanwhile could hold a half-written entry.
std::vector<Bench::RecordedAllocation> Bench::TakeRecorded(std::size_t* dropped)
{
    // The count may exceed the table, since dropped allocations raise it as well.
    const std::size_t count = std::min(g_recordedCount.load(), MaxRecorded);
    std::vector<RecordedAllocation> taken(g_recorded, g_recorded + count);
    if (dropped)
        *dropped = g_recordedDropped.load();
    g_recordedCount.store(0);
    g_recordedDropped.store(0);
    return taken;
}

std::vector<std::string> Bench::DescribeStack(const RecordedAllocation& allocation)
{
    // Each frame's module and its address there (a return address: the call is just before it).
    struct Frame
    {
        std::string module;
        uintptr_t offset = 0;
        std::string symbol; // from the dynamic symbols, when addr2line cannot say
    };
    std::vector<Frame> frames;
    std::map<std::string, std::vector<uintptr_t>> byModule;
    for (int f = 0; f < allocation.depth; ++f)
    {
        Dl_info info{};
        Frame frame;
        // One byte back lands inside the call instruction; the return address itself may already
        // belong to the next source line. Frame 0 is taken as it is.
        const auto address = reinterpret_cast<uintptr_t>(allocation.frames[f]) - (f > 0 ? 1 : 0);
        if (dladdr(allocation.frames[f], &info) && info.dli_fname)
        {
            frame.module = info.dli_fname;
            frame.offset = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
            if (info.dli_sname)
            {
                int status = 0;
                char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
                frame.symbol = status == 0 && demangled ? demangled : info.dli_sname;
                // The demangled name is a malloc buffer owned by the caller; on failure it is
                // null, which free accepts, and the raw symbol is used.
                std::free(demangled);
            }
            byModule[frame.module].push_back(frame.offset);
        }
        frames.push_back(std::move(frame));
    }
    std::map<std::string, std::map<uintptr_t, std::vector<std::string>>> names;
    // Grouping by module runs addr2line once for each module instead of once for each frame.
    for (const auto& [module, offsets] : byModule)
        names[module] = LookUp(module.c_str(), offsets);

    std::vector<std::string> described;
    bool inAllocator = true; // the allocator's and the stack walk's own frames come first
    for (const Frame& frame : frames)
    {
        std::vector<std::string> lines;
        const auto known = names[frame.module].find(frame.offset);
        if (known != names[frame.module].end())
            for (const std::string& line : known->second)
                if (line.rfind("??", 0) != 0)
                    lines.push_back(line);
        if (lines.empty())
        {
            char text[64];
            std::snprintf(text, sizeof text, "+0x%lx", static_cast<unsigned long>(frame.offset));
            const std::size_t slash = frame.module.rfind('/');
            // Gives a line such as "malloc in libc.so.6+0x9d5", with "?" when there is no symbol
            // either.
            lines.push_back((frame.symbol.empty() ? std::string("?") : frame.symbol) + " in " +
                            frame.module.substr(slash == std::string::npos ? 0 : slash + 1) + text);
        }
        for (std::string& line : lines)
        {
            // Only the leading allocator frames are dropped. After the first other frame, matching
            // ones are kept, as they are then part of the caller's own path.
            if (inAllocator && IsAllocatorFrame(line))
                continue;
            inAllocator = false;
            described.push_back(std::move(line));
        }
    }
    return described;
}

// Every heap allocation of the program passes here and is counted.
void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow form is noexcept, so the bad_alloc thrown by Allocate has to become null here
    // instead of ending the program.
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
// The aligned forms can use free as well, because aligned_alloc memory is released by it.
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

#if NAVAL_COUNT_HEAP_CALLS
// The C heap, counted and handed on to glibc's own functions (the program's definitions take
// the place of the library's for every shared object).
extern "C"
{
    // glibc's internal entry points; calling malloc itself from the definitions below would
    // recurse.
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* p, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
    void __libc_free(void* p);

    void* malloc(std::size_t size)
    {
        CountHeapCall(size);
        return __libc_malloc(size);
    }
    void* calloc(std::size_t count, std::size_t size)
    {
        // The product serves only as the recorded size; glibc gets both factors and does its own
        // overflow check.
        CountHeapCall(count * size);
        return __libc_calloc(count, size);
    }
    void* realloc(void* p, std::size_t size)
    {
        // Counts each call, even when the block is resized in place.
        CountHeapCall(size);
        return __libc_realloc(p, size);
    }
    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        CountHeapCall(size);
        return __libc_memalign(alignment, size);
    }
    void* memalign(std::size_t alignment, std::size_t size)
    {
        CountHeapCall(size);
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** out, std::size_t alignment, std::size_t size)
    {
        // The alignment must be a power of two and at least a pointer's size: 16 & 15 is 0 and
        // passes, 24 & 23 is 16 and gives EINVAL. Refused requests are not counted.
        if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        CountHeapCall(size);
        void* p = __libc_memalign(alignment, size);
        // On failure *out is left untouched and the error is returned, not set in errno.
        if (!p)
            return ENOMEM;
        *out = p;
        return 0;
    }
    void free(void* p)
    {
        // Not counted, but replaced along with the others, since glibc expects the malloc family
        // to be replaced together.
        __libc_free(p);
    }
}
#endif
