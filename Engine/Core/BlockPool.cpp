#include "Engine/Core/BlockPool.h"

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

constexpr std::size_t ClassCount = LargestBlock / Granularity;
// Carved into blocks of one size when its list runs dry: large enough that a match's growth
// reaches the heap a few times per size, small enough that the 64 sizes hold 4 MB at most.
constexpr std::size_t ChunkBytes = 64 * 1024;

struct FreeBlock
{
    FreeBlock* next;
};

struct Pools
{
    std::mutex mutex; // objects are made on the main thread; the lock only keeps strays safe
    FreeBlock* free[ClassCount] = {};
    Stats stats;
};

// Never destroyed: objects released during static destruction still find their pool.
Pools& Get()
{
    static Pools* pools = new Pools;
    return *pools;
}

std::size_t ClassOf(std::size_t size) noexcept
{
    return size == 0 ? 0 : (size - 1) / Granularity;
}

void Refill(Pools& pools, std::size_t sizeClass)
{
    const std::size_t blockSize = (sizeClass + 1) * Granularity;
    const std::size_t count = ChunkBytes / blockSize;
    auto* chunk = static_cast<std::byte*>(::operator new(count* blockSize));
    for (std::size_t i = count; i-- > 0;)
    {
        auto* block = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
        block->next = pools.free[sizeClass];
        pools.free[sizeClass] = block;
    }
    pools.stats.blocksHeld += count;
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
    ++pools.stats.blocksInUse;
    ++pools.stats.blocksHeld;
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
    --pools.stats.blocksInUse;
    --pools.stats.blocksHeld;
}

#else

void* Allocate(std::size_t size)
{
    if (size > LargestBlock)
        return ::operator new(size);
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    const std::size_t sizeClass = ClassOf(size);
    if (!pools.free[sizeClass])
        Refill(pools, sizeClass);
    FreeBlock* block = pools.free[sizeClass];
    pools.free[sizeClass] = block->next;
    ++pools.stats.blocksInUse;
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
}

#endif

Stats GetStats() noexcept
{
    Pools& pools = Get();
    std::lock_guard lock(pools.mutex);
    return pools.stats;
}

} // namespace Engine::BlockPool
