#include "Engine/Physics/BulletMemory.h"

#include "Engine/Core/BlockPool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace Engine::PhysicsDetail
{
namespace
{

constexpr std::size_t CacheLine = 64;

// Right in front of every object: its block's size, where in the block the object starts,
// and whether the block came from the pool (large ones come from malloc, as Bullet's own
// default does).
struct alignas(BlockPool::Granularity) BlockHeader
{
    std::size_t size;
    std::uint32_t offset;
    bool pooled;
};

// An object of a line or more starts a line of its own when its block does (a template's
// blocks do): the header sits at the end of the line before it, which a step never reads,
// instead of pushing every body's fields one more line along. Smaller ones keep the header
// just in front.
void* Allocate(std::size_t size, int alignment)
{
    const std::size_t lead = size >= CacheLine ? CacheLine : sizeof(BlockHeader);
    const std::size_t align = alignment > 0 ? static_cast<std::size_t>(alignment) : 1;
    const std::size_t slack = align > BlockPool::Granularity ? align : 0;
    const std::size_t total = size + lead + slack;
    const bool pooled = total <= BlockPool::LargestBlock;
    void* block = pooled ? BlockPool::Allocate(total) : std::malloc(total);
    if (!block)
        return nullptr; // Bullet checks
    auto at = reinterpret_cast<std::uintptr_t>(block) + lead;
    if (slack > 0)
        at = (at + align - 1) / align * align;
    auto* header = reinterpret_cast<BlockHeader*>(at) - 1;
    header->size = total;
    header->offset = static_cast<std::uint32_t>(at - reinterpret_cast<std::uintptr_t>(block));
    header->pooled = pooled;
    return reinterpret_cast<void*>(at);
}

void* AllocateUnaligned(std::size_t size)
{
    return Allocate(size, static_cast<int>(BlockPool::Granularity));
}

void Release(void* memory)
{
    if (!memory)
        return;
    const BlockHeader* header = static_cast<BlockHeader*>(memory) - 1;
    void* block = static_cast<std::byte*>(memory) - header->offset;
    if (header->pooled)
        BlockPool::Release(block, header->size);
    else
        std::free(block);
}

bool g_installed = false;

// Before main: no Bullet block exists yet, so none is released by the wrong function.
const bool g_installedAtStart = (UseBlockPoolForBullet(), true);

} // namespace

void UseBlockPoolForBullet() noexcept
{
    if (g_installed)
        return;
    g_installed = true;
    // Bullet's aligned blocks come straight from here, without its own padding in front.
    btAlignedAllocSetCustomAligned(&Allocate, &Release);
    btAlignedAllocSetCustom(&AllocateUnaligned, &Release);
}

} // namespace Engine::PhysicsDetail
