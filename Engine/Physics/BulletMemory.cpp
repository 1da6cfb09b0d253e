#include "Engine/Physics/BulletMemory.h"

#include "Engine/Core/BlockPool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace Engine::PhysicsDetail
{
namespace
{

// In front of every block: its size and whether it came from the pool (large ones come from
// malloc, as Bullet's own default does).
struct alignas(BlockPool::Granularity) BlockHeader
{
    std::size_t size;
    bool pooled;
};

void* Allocate(std::size_t size)
{
    const std::size_t total = size + sizeof(BlockHeader);
    const bool pooled = total <= BlockPool::LargestBlock;
    void* block = pooled ? BlockPool::Allocate(total) : std::malloc(total);
    if (!block)
        return nullptr; // Bullet checks
    auto* header = static_cast<BlockHeader*>(block);
    header->size = total;
    header->pooled = pooled;
    return header + 1;
}

void Release(void* memory)
{
    if (!memory)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(memory) - 1;
    if (header->pooled)
        BlockPool::Release(header, header->size);
    else
        std::free(header);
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
    btAlignedAllocSetCustom(&Allocate, &Release);
}

} // namespace Engine::PhysicsDetail
