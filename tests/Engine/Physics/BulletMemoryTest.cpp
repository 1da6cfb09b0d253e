/*
 * Checks which of Bullet's allocations the engine's block pool serves by comparing the pool's
 * count of blocks in use before, during and after one small and one large allocation.
 */
#include "Engine/Physics/BulletMemory.h"

#include "Engine/Core/BlockPool.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

TEST(BulletMemoryTest, BulletsSmallBlocksComeFromTheBlockPoolAndGoBackToIt)
{
    Engine::PhysicsDetail::UseBlockPoolForBullet(); // already in place; calling again changes nothing
    const size_t before = Engine::BlockPool::GetStats().blocksInUse;
    void* small = btAlignedAlloc(48, 16);
    constexpr int largeSize = 2 * static_cast<int>(Engine::BlockPool::LargestBlock);
    void* large = btAlignedAlloc(largeSize, 16); // past the largest block: from malloc, as Bullet's default
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large) % 16, 0u);
    std::memset(small, 0xAB, 48);
    std::memset(large, 0xCD, largeSize);
    // Only the 48-byte block adds to the count; the large one, twice LargestBlock, must leave it
    // alone.
    EXPECT_EQ(Engine::BlockPool::GetStats().blocksInUse, before + 1);
    btAlignedFree(small);
    btAlignedFree(large);
    // Freeing null has to be accepted and must not lower the count.
    btAlignedFree(nullptr);
    EXPECT_EQ(Engine::BlockPool::GetStats().blocksInUse, before);
}

} // namespace
