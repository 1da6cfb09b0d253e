#pragma once
// Fixed-size memory blocks for what the engine makes and drops by the hundred in a match:
// game objects, components, their handles and their lists of up to 16 KB. A released block goes back
// to the free list of its size, and the next object of that size takes it, so spawning and
// despawning in a steady frame reach the heap only while a size's list is still growing.
// Blocks asked for while a group is open (a template being instantiated) are carved one after
// another from one shared run instead of from their sizes' chunks, so that the parts of one
// ship sit together in memory; released, they join their size's free list like any other.
// The memory is kept for the life of the process. Under AddressSanitizer every block comes
// from the heap instead, so that a use after free is still caught.

#include <cstddef>
#include <new>

namespace Engine
{

namespace BlockPool
{

inline constexpr std::size_t Granularity = 16;     // block sizes are multiples of this; so is their alignment
inline constexpr std::size_t LargestBlock = 16384; // larger requests go to the heap as they are
// Carved into blocks of one size when its list runs dry: large enough that a match's growth
// reaches the heap a few times per size, small enough that one of each of the 68 sizes is 4.25 MB.
inline constexpr std::size_t ChunkBytes = 64 * 1024;

// A block of at least `size` bytes, aligned to Granularity.
[[nodiscard]] void* Allocate(std::size_t size);
// Gives back a block of Allocate(size); `size` must be the one asked for.
void Release(void* block, std::size_t size) noexcept;

// Blocks of these sizes are carved from the shared run while a group is open: objects of a
// cache line or more. Smaller ones (handles, short lists) stay with their size, out of the
// objects' lines; larger ones (lists that grow with the whole match) too.
inline constexpr std::size_t SmallestGroupedBlock = 64;
inline constexpr std::size_t LargestGroupedBlock = 1024;

// While at least one group is open on this thread, a block of a grouped size is its size's
// most recently released block if there is one, and otherwise the next one carved from the
// shared run, starting a cache line (the room skipped joins the small sizes' free lists).
// Groups nest; every OpenGroup needs its CloseGroup.
void OpenGroup() noexcept;
void CloseGroup() noexcept;
// Opens a group for the life of the scope.
class GroupScope
{
public:
    GroupScope() noexcept { OpenGroup(); }
    ~GroupScope() { CloseGroup(); }
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;
};

struct Stats
{
    std::size_t blocksInUse = 0;  // handed out and not yet released
    std::size_t blocksHeld = 0;   // made so far, in use or free (a run's blocks once carved)
    std::size_t bytesTaken = 0;   // taken from the heap for chunks and runs (totals only)
    std::size_t runBytesLeft = 0; // not yet carved in the shared run, room reserved ahead aside (totals only)
};
[[nodiscard]] Stats GetStats() noexcept;
// The same for the blocks of one size (rounded up to its class).
[[nodiscard]] Stats GetStats(std::size_t size) noexcept;
// The bytes a block of Allocate(size) holds: a multiple of Granularity up to 1 KB, a power of
// two above it; `size` itself for the heap's.
[[nodiscard]] std::size_t BlockSize(std::size_t size) noexcept;

// Room to grow, taken while a match loads instead of during play: afterwards every block size
// has at least as many free blocks as it has in use, times `growth`, and at least one chunk's
// worth (what a size first used mid-match takes); the shared run has room for as many again of
// the grouped sizes as are in use beyond their free lists, and at least a chunk. Answers the
// bytes newly taken from the heap.
// Nothing under AddressSanitizer, whose blocks all come from the heap.
std::size_t ReserveForGrowth(double growth = 1.0);

} // namespace BlockPool

// A standard allocator over the block pool, for the small lists of pooled objects.
template <class T> class PoolAllocator
{
public:
    using value_type = T;
    static_assert(alignof(T) <= BlockPool::Granularity, "PoolAllocator: over-aligned type");

    PoolAllocator() noexcept = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) noexcept {}

    [[nodiscard]] T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(BlockPool::Allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { BlockPool::Release(block, count * sizeof(T)); }

    template <class U> [[nodiscard]] bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

} // namespace Engine
