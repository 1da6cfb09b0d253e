#include "Engine/Physics/BulletMemory.h"

#include "Engine/Core/BlockPool.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

#if defined(__SANITIZE_ADDRESS__)
constexpr bool BlocksAreReused = false; // every block comes from the heap so that ASan sees misuse
#else
constexpr bool BlocksAreReused = true;
#endif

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
    EXPECT_EQ(Engine::BlockPool::GetStats().blocksInUse, before + 1);
    btAlignedFree(small);
    btAlignedFree(large);
    btAlignedFree(nullptr);
    EXPECT_EQ(Engine::BlockPool::GetStats().blocksInUse, before);
}

// Where Bullet's objects start: one of a line or more (a body) on a line of its own when its
// block starts one, as a template's blocks do; a smaller one anywhere on 16 bytes; a wider
// alignment when asked for. Each block goes back to the pool, with its size, when freed.
TEST(BulletMemoryTest, ObjectsOfALineOrMoreStartALineInsideATemplatesGroup)
{
    if (!BlocksAreReused)
        GTEST_SKIP() << "blocks come from the heap";
    struct Case
    {
        int size;
        int alignment;
        bool startsALine;
    };
    constexpr Case cases[] = {{744, 16, true}, {64, 16, true},  {128, 16, true}, {48, 16, false},
                              {16, 16, false}, {48, 64, false}, {200, 64, true}};
    const size_t before = Engine::BlockPool::GetStats().blocksInUse;
    for (const Case& c : cases)
    {
        void* object = nullptr;
        {
            Engine::BlockPool::GroupScope group;
            object = btAlignedAlloc(c.size, c.alignment);
        }
        ASSERT_NE(object, nullptr);
        if (c.startsALine)
        {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % 64, 0u) << c.size;
        }
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % static_cast<std::uintptr_t>(c.alignment), 0u);
        std::memset(object, 0xEF, static_cast<size_t>(c.size));
        EXPECT_EQ(Engine::BlockPool::GetStats().blocksInUse, before + 1) << c.size;
        btAlignedFree(object);
        EXPECT_EQ(Engine::BlockPool::GetStats().blocksInUse, before) << c.size;
    }
}

} // namespace
