#include "Engine/Core/BlockPool.h"

#include "Engine/Core/World.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;

namespace
{

#if defined(__SANITIZE_ADDRESS__)
constexpr bool BlocksAreReused = false; // every block comes from the heap so that ASan sees misuse
#else
constexpr bool BlocksAreReused = true;
#endif

bool Aligned(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % BlockPool::Granularity == 0;
}

TEST(BlockPoolTest, AReleasedBlockIsTheNextOfItsSizeAndEveryBlockIsAccountedFor)
{
    const BlockPool::Stats before = BlockPool::GetStats();
    void* a = BlockPool::Allocate(24);
    void* b = BlockPool::Allocate(32); // the same size class as 24
    void* large = BlockPool::Allocate(BlockPool::LargestBlock + 1);
    ASSERT_NE(a, b);
    EXPECT_TRUE(Aligned(a) && Aligned(b) && Aligned(large));
    EXPECT_EQ(BlockPool::GetStats().blocksInUse, before.blocksInUse + 2); // the large one is the heap's

    BlockPool::Release(a, 24);
    void* again = BlockPool::Allocate(17);
    if (BlocksAreReused)
    {
        EXPECT_EQ(again, a);
    }
    void* otherSize = BlockPool::Allocate(100);
    EXPECT_NE(otherSize, a);

    BlockPool::Release(again, 17);
    BlockPool::Release(b, 32);
    BlockPool::Release(otherSize, 100);
    BlockPool::Release(large, BlockPool::LargestBlock + 1);
    EXPECT_EQ(BlockPool::GetStats().blocksInUse, before.blocksInUse);
}

TEST(BlockPoolTest, BlocksAreMultiplesOfSixteenBytesUpToAKilobyteAndPowersOfTwoAbove)
{
    struct Case
    {
        std::size_t asked;
        std::size_t block;
    };
    for (const Case c : {Case{0, 16}, Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{1000, 1008},
                         Case{1024, 1024}, Case{1025, 2048}, Case{1152, 2048}, Case{4096, 4096},
                         Case{4097, 8192}, Case{BlockPool::LargestBlock, BlockPool::LargestBlock},
                         Case{BlockPool::LargestBlock + 1, BlockPool::LargestBlock + 1}})
    {
        EXPECT_EQ(BlockPool::BlockSize(c.asked), c.block) << c.asked << " bytes";
        void* block = BlockPool::Allocate(c.asked);
        EXPECT_TRUE(Aligned(block)) << c.asked << " bytes";
        std::memset(block, 0xAB, c.asked); // the whole size is usable
        BlockPool::Release(block, c.asked);
    }
    void* a = BlockPool::Allocate(3000);
    BlockPool::Release(a, 3000);
    void* b = BlockPool::Allocate(4000); // the same 4 KB class
    if (BlocksAreReused)
    {
        EXPECT_EQ(a, b);
    }
    BlockPool::Release(b, 4000);
}

TEST(BlockPoolTest, ListsOnThePoolAllocatorGrowAndKeepTheirValues)
{
    std::vector<std::string, PoolAllocator<std::string>> names;
    for (int i = 0; i < 1000; ++i) // past the largest block: the heap takes over
        names.push_back("name number " + std::to_string(i) + " of the pooled list");
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names.front(), "name number 0 of the pooled list");
    EXPECT_EQ(names[137], "name number 137 of the pooled list");
    EXPECT_TRUE(PoolAllocator<int>() == PoolAllocator<std::string>());
}

TEST(BlockPoolTest, ReservingForGrowthLeavesRoomForAsManyAgainOfEverySizeAndAChunkOfEach)
{
    constexpr std::size_t size = 1008; // a size the engine's own objects do not take
    std::vector<void*> held;
    for (int i = 0; i < 300; ++i)
        held.push_back(BlockPool::Allocate(size));
    const std::size_t taken = BlockPool::ReserveForGrowth();
    if (BlocksAreReused)
    {
        const BlockPool::Stats reserved = BlockPool::GetStats(size);
        EXPECT_GE(reserved.blocksHeld - reserved.blocksInUse, reserved.blocksInUse);
        EXPECT_GT(taken, 0u);
        for (std::size_t other = BlockPool::Granularity; other <= BlockPool::LargestBlock;
             other += BlockPool::Granularity)
        {
            const BlockPool::Stats stats = BlockPool::GetStats(other);
            EXPECT_GE(stats.blocksHeld - stats.blocksInUse,
                      BlockPool::ChunkBytes / BlockPool::BlockSize(other))
                << other << " bytes";
        }
        EXPECT_EQ(BlockPool::ReserveForGrowth(), 0u) << "nothing more to take";

        const std::size_t heldBefore = BlockPool::GetStats().blocksHeld;
        for (std::size_t i = 0, more = reserved.blocksInUse; i < more; ++i) // as many again
            held.push_back(BlockPool::Allocate(size));
        EXPECT_EQ(BlockPool::GetStats().blocksHeld, heldBefore) << "the pool reached for the heap";
    }
    else
    {
        EXPECT_EQ(taken, 0u);
    }
    for (void* block : held)
        BlockPool::Release(block, size);
    EXPECT_EQ(BlockPool::GetStats(size).blocksInUse, 0u);
    EXPECT_EQ(BlockPool::GetStats(BlockPool::LargestBlock + 1).blocksHeld, 0u); // the heap's, not counted
}

// Room reserved at load must cost nothing until it is used: a balance run's every forked match
// reserves it, and memory written ahead is a page fault per page in each of them.
TEST(BlockPoolTest, RoomReservedAheadIsNotWrittenUntilUsedAndEveryBlockIsHandedOutOnce)
{
    if (!BlocksAreReused)
        GTEST_SKIP() << "blocks come from the heap";
    constexpr std::size_t small = 992; // sizes the engine's own objects do not take
    constexpr std::size_t large = BlockPool::LargestBlock;
    std::vector<std::pair<void*, std::size_t>> held{
        {BlockPool::Allocate(small), small}}; // its chunk partly carved
    for (int i = 0; i < 4; ++i)
        held.emplace_back(BlockPool::Allocate(large), large);

    const auto faults = []
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    const long before = faults();
    const std::size_t taken = BlockPool::ReserveForGrowth(1024.0); // 64 MB and more of large blocks
    const long written = faults() - before;
    ASSERT_GE(taken, 4096 * large);
    EXPECT_LT(written, static_cast<long>(taken / 4096 / 8)) << "pages touched while reserving";

    std::set<void*> seen;
    for (const auto& [block, size] : held)
        seen.insert(block);
    for (std::size_t size : {small, large})
        for (int i = 0; i < 200; ++i)
        {
            void* block = BlockPool::Allocate(size);
            std::memset(block, 0xAB, size);
            EXPECT_TRUE(seen.insert(block).second) << "a block handed out twice, " << size << " bytes";
            held.emplace_back(block, size);
        }
    for (const auto& [block, size] : held)
        BlockPool::Release(block, size);
}

struct Projectile : Component
{
    float damage = 3.0f;
    bool hit = false;
    std::vector<int> touched;
    void Awake() override { ++awakes; }
    int awakes = 0;
};

class BlockPoolObjectTest : public Testing::WorldTest
{
};

TEST_F(BlockPoolObjectTest, AnObjectInADespawnedOnesMemoryStartsAsNewWithItsOwnHandle)
{
    GameObject& first = GameObject::Create("Cannonball");
    Projectile& used = first.AddComponent<Projectile>();
    used.damage = 40.0f;
    used.hit = true;
    used.touched = {1, 2, 3};
    used.SetEnabled(false);
    const void* usedMemory = &used;
    const uint64_t usedId = used.InstanceId();
    Ref<Projectile> oldRef(&used);
    Destroy(first);
    RunFrames(1);
    ASSERT_FALSE(oldRef);

    GameObject& second = GameObject::Create("Cannonball");
    Projectile& fresh = second.AddComponent<Projectile>();
    if (BlocksAreReused)
    {
        EXPECT_EQ(static_cast<const void*>(&fresh), usedMemory); // the pool handed the same block out again
    }
    EXPECT_EQ(fresh.damage, 3.0f);
    EXPECT_FALSE(fresh.hit);
    EXPECT_TRUE(fresh.touched.empty());
    EXPECT_TRUE(fresh.IsEnabled());
    EXPECT_EQ(fresh.awakes, 1);
    EXPECT_GT(fresh.InstanceId(), usedId);
    EXPECT_FALSE(oldRef) << "a handle to the despawned object must not see the new one";
    EXPECT_TRUE(Ref<Projectile>(&fresh));
    EXPECT_EQ(second.GetComponent<Projectile>(), &fresh);
    EXPECT_EQ(second.Components().size(), 1u);
}

TEST_F(BlockPoolObjectTest, NamesAreSharedBetweenObjectsAndRenamingKeepsTheOthers)
{
    const std::string longName = "A name far longer than the small string buffer";
    GameObject& a = GameObject::Create(longName);
    GameObject& b = GameObject::Create(longName);
    EXPECT_EQ(a.Name(), longName);
    EXPECT_EQ(&a.Name(), &b.Name());
    b.SetName("Renamed");
    EXPECT_EQ(a.Name(), longName);
    EXPECT_EQ(b.Name(), "Renamed");
    EXPECT_EQ(World::Current().Find("Renamed"), &b);
    EXPECT_EQ(GameObject::Create().Name(), "GameObject");
}

} // namespace
