#include "Engine/Core/BlockPool.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define NAVAL_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NAVAL_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace Engine::BlockPool
{
namespace
{

// Sizes up to FineLimit in steps of Granularity; above it, up to LargestBlock, in powers of two
// (a list that grows by doubling, such as an effect's particles, takes every one of them).
constexpr std::size_t FineLimit = 1024;
constexpr std::size_t FineClasses = FineLimit / Granularity;
constexpr std::size_t CoarseClasses = 4; // 2, 4, 8 and 16 KB
static_assert(LargestBlock == FineLimit << CoarseClasses);
constexpr std::size_t ClassCount = FineClasses + CoarseClasses;

struct FreeBlock
{
    FreeBlock* next;
};

// The blocks of a chunk are carved one at a time as they are first asked for, not all when it
// is taken: room reserved ahead costs no memory writes (nor, in a fresh process, page faults)
// until it is used.
struct Fresh
{
    std::byte* next = nullptr;
    std::byte* end = nullptr;
};

static_assert(LargestGroupedBlock == FineLimit, "grouped blocks are fine sizes");
constexpr std::size_t CacheLine = 64;
constexpr std::size_t FirstGroupedClass = SmallestGroupedBlock / Granularity - 1;

// Room for the shared run reserved ahead, taken once the current run is full. The header sits
// in the room's own first bytes.
struct SpareRun
{
    SpareRun* next;
    std::size_t bytes;
};

struct Pools
{
    std::mutex mutex; // objects are made on the main thread; the lock only keeps strays safe
    FreeBlock* free[ClassCount] = {};
    Fresh fresh[ClassCount];
    Fresh run;                     // where grouped blocks are carved, one after another whatever their size
    SpareRun* spareRuns = nullptr; // reserved ahead, taken in turn once `run` is full
    Stats stats;
    Stats byClass[ClassCount];
};

// Open groups of this thread: another thread's blocks never land between a template's.
thread_local int t_openGroups = 0;

// Never destroyed: objects released during static destruction still find their pool.
Pools& Get()
{
    static Pools* pools = new Pools;
    return *pools;
}

std::size_t ClassOf(std::size_t size) noexcept
{
    if (size <= FineLimit)
        return size == 0 ? 0 : (size - 1) / Granularity;
    std::size_t sizeClass = FineClasses;
    for (std::size_t block = 2 * FineLimit; block < size; block *= 2)
        ++sizeClass;
    return sizeClass;
}

std::size_t SizeOfClass(std::size_t sizeClass) noexcept
{
    return sizeClass < FineClasses ? (sizeClass + 1) * Granularity
                                   : (2 * FineLimit) << (sizeClass - FineClasses);
}

std::size_t BlocksPerChunk(std::size_t sizeClass) noexcept
{
    return ChunkBytes / SizeOfClass(sizeClass);
}

// Takes one chunk of `count` blocks (a multiple of a chunk's blocks when reserving ahead) as
// the size's fresh room; what was left of the room before joins the free list. Answers the
// chunk's bytes.
std::size_t Refill(Pools& pools, std::size_t sizeClass, std::size_t count)
{
    const std::size_t blockSize = SizeOfClass(sizeClass);
    auto* chunk = static_cast<std::byte*>(::operator new(count* blockSize));
    Fresh& fresh = pools.fresh[sizeClass];
    for (std::byte* left = fresh.next; left != fresh.end; left += blockSize)
    {
        auto* block = reinterpret_cast<FreeBlock*>(left);
        block->next = pools.free[sizeClass];
        pools.free[sizeClass] = block;
    }
    fresh.next = chunk;
    fresh.end = fresh.next + count * blockSize;
    pools.stats.blocksHeld += count;
    pools.byClass[sizeClass].blocksHeld += count;
    pools.stats.bytesTaken += count * blockSize;
    return count * blockSize;
}

void PushFree(Pools& pools, std::size_t sizeClass, void* block) noexcept
{
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pools.free[sizeClass];
    pools.free[sizeClass] = freed;
}

// Room of a run that no block of the group takes (what is left at its end, a gap before a
// block that starts a line) joins the free lists in blocks of fine sizes.
void FreeRoom(Pools& pools, std::byte* room, std::size_t bytes) noexcept
{
    while (bytes >= Granularity)
    {
        const std::size_t piece = std::min(bytes, FineLimit);
        const std::size_t sizeClass = ClassOf(piece); // exact: `piece` is a multiple of Granularity
        PushFree(pools, sizeClass, room);
        ++pools.stats.blocksHeld;
        ++pools.byClass[sizeClass].blocksHeld;
        room += piece;
        bytes -= piece;
    }
}

// The current run is too short for the next block: what is left of it goes to the free lists,
// and the run goes on in room reserved ahead or in a new chunk.
void NextRun(Pools& pools)
{
    Fresh& run = pools.run;
    FreeRoom(pools, run.next, static_cast<std::size_t>(run.end - run.next));
    if (SpareRun* spare = pools.spareRuns)
    {
        pools.spareRuns = spare->next;
        run.next = reinterpret_cast<std::byte*>(spare);
        run.end = run.next + spare->bytes;
        return;
    }
    run.next = static_cast<std::byte*>(::operator new(ChunkBytes));
    run.end = run.next + ChunkBytes;
    pools.stats.bytesTaken += ChunkBytes;
}

std::size_t LineGap(const std::byte* at) noexcept
{
    return (CacheLine - reinterpret_cast<std::uintptr_t>(at) % CacheLine) % CacheLine;
}

// The next block of the run, on a line of its own start: the fields an object's hooks read
// first share no line with its neighbour.
void* CarveGrouped(Pools& pools, std::size_t sizeClass)
{
    const std::size_t blockSize = SizeOfClass(sizeClass);
    Fresh& run = pools.run;
    if (static_cast<std::size_t>(run.end - run.next) < LineGap(run.next) + blockSize)
        NextRun(pools);
    const std::size_t gap = LineGap(run.next);
    FreeRoom(pools, run.next, gap);
    void* block = run.next + gap;
    run.next += gap + blockSize;
    ++pools.stats.blocksHeld;
    ++pools.byClass[sizeClass].blocksHeld;
    return block;
}

[[nodiscard]] bool Grouped(std::size_t sizeClass) noexcept
{
    return sizeClass >= FirstGroupedClass && sizeClass < FineClasses;
}

// Bytes the shared run needs so that every grouped size can have as many more as it has in use
// (times `growth`) beyond the blocks already on its free list.
std::size_t RunRoomWanted(const Pools& pools, double growth) noexcept
{
    std::size_t wanted = 0;
    for (std::size_t sizeClass = FirstGroupedClass; sizeClass < FineClasses; ++sizeClass)
    {
        const Stats& ofClass = pools.byClass[sizeClass];
        const std::size_t blockSize = SizeOfClass(sizeClass);
        const Fresh& fresh = pools.fresh[sizeClass];
        const auto freshLeft = static_cast<std::size_t>(fresh.end - fresh.next) / blockSize;
        const std::size_t listed = ofClass.blocksHeld - ofClass.blocksInUse - freshLeft;
        const auto more = static_cast<std::size_t>(static_cast<double>(ofClass.blocksInUse) * growth);
        if (more > listed) // each starting a line
            wanted += (more - listed) * ((blockSize + CacheLine - 1) / CacheLine * CacheLine);
    }
    return std::max(wanted, ChunkBytes);
}

// What a run may leave unused at its end: less than the largest grouped block and its gap.
constexpr std::size_t RunEndSlack = LargestGroupedBlock + CacheLine;

[[nodiscard]] std::size_t UsableRoom(std::size_t bytes) noexcept
{
    return bytes > RunEndSlack ? bytes - RunEndSlack : 0;
}

// Answers the bytes taken.
std::size_t ReserveRun(Pools& pools, double growth)
{
    const std::size_t wanted = RunRoomWanted(pools, growth);
    std::size_t have = UsableRoom(static_cast<std::size_t>(pools.run.end - pools.run.next));
    for (const SpareRun* spare = pools.spareRuns; spare; spare = spare->next)
        have += UsableRoom(spare->bytes);
    if (have >= wanted)
        return 0;
    const std::size_t bytes =
        std::max(ChunkBytes, (wanted - have + RunEndSlack + Granularity - 1) / Granularity * Granularity);
    auto* spare = static_cast<SpareRun*>(::operator new(bytes));
    spare->next = pools.spareRuns;
    spare->bytes = bytes;
    pools.spareRuns = spare;
    pools.stats.bytesTaken += bytes;
    return bytes;
}

} // namespace

#ifdef NAVAL_BLOCKS_FROM_HEAP

// The same accounting as the pool's: only blocks the pool would have held are counted.
void* Allocate(std::size_t size)
{
    void* block = ::operator new(size == 0 ? 1 : size);
    if (size > LargestBlock)
        return block;
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    Stats& ofClass = pools.byClass[ClassOf(size)];
    ++pools.stats.blocksInUse;
    ++pools.stats.blocksHeld;
    ++ofClass.blocksInUse;
    ++ofClass.blocksHeld;
    return block;
}

void Release(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    ::operator delete(block);
    if (size > LargestBlock)
        return;
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    Stats& ofClass = pools.byClass[ClassOf(size)];
    --pools.stats.blocksInUse;
    --pools.stats.blocksHeld;
    --ofClass.blocksInUse;
    --ofClass.blocksHeld;
}

std::size_t ReserveForGrowth(double)
{
    return 0;
}

void OpenGroup() noexcept {}
void CloseGroup() noexcept {}

#else

void* Allocate(std::size_t size)
{
    if (size > LargestBlock)
        return ::operator new(size);
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    const std::size_t sizeClass = ClassOf(size);
    void* block = pools.free[sizeClass];
    if (block)
        pools.free[sizeClass] = pools.free[sizeClass]->next;
    else if (t_openGroups > 0 && Grouped(sizeClass))
        block = CarveGrouped(pools, sizeClass);
    else
    {
        Fresh& fresh = pools.fresh[sizeClass];
        if (fresh.next == fresh.end)
            Refill(pools, sizeClass, BlocksPerChunk(sizeClass));
        block = fresh.next;
        fresh.next += SizeOfClass(sizeClass);
    }
    ++pools.stats.blocksInUse;
    ++pools.byClass[sizeClass].blocksInUse;
    return block;
}

void Release(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size > LargestBlock)
    {
        ::operator delete(block);
        return;
    }
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    const std::size_t sizeClass = ClassOf(size);
    PushFree(pools, sizeClass, block);
    --pools.stats.blocksInUse;
    --pools.byClass[sizeClass].blocksInUse;
}

std::size_t ReserveForGrowth(double growth)
{
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    // The run first: it counts what is on the free lists, which the refills below add to.
    std::size_t taken = ReserveRun(pools, growth);
    for (std::size_t sizeClass = 0; sizeClass < ClassCount; ++sizeClass)
    {
        const Stats& ofClass = pools.byClass[sizeClass];
        const std::size_t perChunk = BlocksPerChunk(sizeClass);
        const auto wanted =
            std::max(perChunk, static_cast<std::size_t>(static_cast<double>(ofClass.blocksInUse) * growth));
        const std::size_t free = ofClass.blocksHeld - ofClass.blocksInUse;
        if (free >= wanted)
            continue;
        const std::size_t chunks = (wanted - free + perChunk - 1) / perChunk; // whole chunks, as Refill makes
        taken += Refill(pools, sizeClass, chunks * perChunk);
    }
    return taken;
}

void OpenGroup() noexcept
{
    ++t_openGroups;
}

void CloseGroup() noexcept
{
    --t_openGroups;
}

#endif

Stats GetStats() noexcept
{
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    Stats stats = pools.stats;
    stats.runBytesLeft = static_cast<std::size_t>(pools.run.end - pools.run.next);
    return stats;
}

std::size_t BlockSize(std::size_t size) noexcept
{
    return size > LargestBlock ? size : SizeOfClass(ClassOf(size));
}

Stats GetStats(std::size_t size) noexcept
{
    if (size > LargestBlock)
        return {};
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    return pools.byClass[ClassOf(size)];
}

} // namespace Engine::BlockPool
