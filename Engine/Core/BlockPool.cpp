#include "Engine/Core/BlockPool.h"

#include <algorithm>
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

struct Pools
{
    std::mutex mutex; // objects are made on the main thread; the lock only keeps strays safe
    FreeBlock* free[ClassCount] = {};
    Fresh fresh[ClassCount];
    Stats stats;
    Stats byClass[ClassCount];
};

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
    return count * blockSize;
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
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pools.free[sizeClass];
    pools.free[sizeClass] = freed;
    --pools.stats.blocksInUse;
    --pools.byClass[sizeClass].blocksInUse;
}

std::size_t ReserveForGrowth(double growth)
{
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    std::size_t taken = 0;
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

#endif

Stats GetStats() noexcept
{
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    return pools.stats;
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
