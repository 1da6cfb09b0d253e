/*
 * Tests the block pool at three levels. The first tests cover size classes, reuse and reserving
 * through Allocate, Release and the pool's statistics. The next cover groups: while a GroupScope
 * is open, blocks of middling size are carved one after another from a shared run, and the helpers
 * first empty the free lists so that carving really happens. The last ones create game objects in
 * a test world to see that reused memory holds fresh components and that a template's parts lie
 * together. The pool is shared by the whole process, so counts are compared with earlier ones or
 * taken for sizes nothing else uses.
 */
#include "Engine/Core/BlockPool.h"

#include "Engine/Core/World.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;

namespace
{

#if defined(__SANITIZE_ADDRESS__)
constexpr bool BlocksAreReused = false; // every block comes from the heap so that ASan sees misuse
#else
// Checks on reused addresses or neighbouring blocks depend on this flag and are skipped when it is
// false.
constexpr bool BlocksAreReused = true;
#endif

bool Aligned(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % BlockPool::Granularity == 0;
}

TEST(BlockPoolTest, AReleasedBlockIsTheNextOfItsSizeAndEveryBlockIsAccountedFor)
{
    // Other code may already hold blocks, so later counts are measured against this one.
    const BlockPool::Stats before = BlockPool::GetStats();
    void* a = BlockPool::Allocate(24);
    void* b = BlockPool::Allocate(32); // the same size class as 24
    void* large = BlockPool::Allocate(BlockPool::LargestBlock + 1);
    ASSERT_NE(a, b);
    EXPECT_TRUE(Aligned(a) && Aligned(b) && Aligned(large));
    EXPECT_EQ(BlockPool::GetStats().blocksInUse, before.blocksInUse + 2); // the large one is the heap's

    BlockPool::Release(a, 24);
    // 17 bytes round up to 32, the class in which the 24-byte block was just released.
    void* again = BlockPool::Allocate(17);
    if (BlocksAreReused)
    {
        EXPECT_EQ(again, a);
    }
    // 100 bytes belong to the 112-byte class, so this request can't be met from the 32-byte list.
    void* otherSize = BlockPool::Allocate(100);
    EXPECT_NE(otherSize, a);

    // A block goes back with the size it was asked for, since that size selects its class.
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
    // Up to 1024 the size rounds up to a multiple of 16, so 1000 becomes 63 * 16 = 1008. Above
    // that it rounds to a power of two, so 1025 becomes 2048. A request of 0 still gets a block,
    // and one past the largest block keeps its own size.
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
    // 3000 and 4000 both round up to 4096, so the released block can serve the second request.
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
    // Allocators that compare equal may free each other's memory, which containers rely on when
    // they swap or move their storage.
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
        // The free blocks must at least equal those in use: with 300 held, 300 more are ready.
        EXPECT_GE(reserved.blocksHeld - reserved.blocksInUse, reserved.blocksInUse);
        EXPECT_GT(taken, 0u);
        // Steps through every multiple of the granularity, so a power-of-two class is looked at
        // several times over.
        for (std::size_t other = BlockPool::Granularity; other <= BlockPool::LargestBlock;
             other += BlockPool::Granularity)
        {
            const BlockPool::Stats stats = BlockPool::GetStats(other);
            // The least a size must have free is what one chunk holds, even if nobody has asked
            // for that size yet.
            EXPECT_GE(stats.blocksHeld - stats.blocksInUse,
                      BlockPool::ChunkBytes / BlockPool::BlockSize(other))
                << other << " bytes";
        }
        // The first call met the target, so with nothing allocated in between a second has nothing
        // to add.
        EXPECT_EQ(BlockPool::ReserveForGrowth(), 0u) << "nothing more to take";

        const std::size_t heldBefore = BlockPool::GetStats().blocksHeld;
        // Takes exactly as many blocks as were in use at the reserve. The total held must not
        // move, which shows they all came out of the reserved room.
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
    // Holds only while nothing else in the process uses this size.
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
    // Four large blocks in use, times the growth factor of 1024 below, make the 4096 blocks that
    // the reserve must cover.
    for (int i = 0; i < 4; ++i)
        held.emplace_back(BlockPool::Allocate(large), large);

    const auto faults = []
    {
        rusage usage{};
        // Minor faults are those served without disk access, and the first write to a fresh page
        // causes one.
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    const long before = faults();
    const std::size_t taken = BlockPool::ReserveForGrowth(1024.0); // 64 MB and more of large blocks
    const long written = faults() - before;
    ASSERT_GE(taken, 4096 * large);
    // Allows one fault for every eight pages of 4096 bytes. For 64 MB that is 16384 pages and
    // fewer than 2048 faults, while writing to each block ahead would cost far more.
    EXPECT_LT(written, static_cast<long>(taken / 4096 / 8)) << "pages touched while reserving";

    // Starts with the blocks already held, so that handing out one of those again is caught as
    // well.
    std::set<void*> seen;
    for (const auto& [block, size] : held)
        seen.insert(block);
    // The small size goes on from a partly carved chunk and the large one from reserved room, so
    // both ways of carving are covered.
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

// ---- Groups: the blocks of one template's objects carved one after another

bool StartsALine(const void* block)
{
    // Lines are taken as 64 bytes, the same figure LineRounded uses.
    return reinterpret_cast<std::uintptr_t>(block) % 64 == 0;
}

// Addresses are compared as integers because subtracting pointers into separate blocks is
// undefined.
std::uintptr_t Address(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block);
}

// Every block of `size` the pool holds free (its free list and what is left of its chunk), so
// that the next one asked for inside a group is carved from the shared run.
std::vector<void*> TakeEveryFree(std::size_t size)
{
    // A snapshot from before the loop: held minus in use is the number of free blocks, and taking
    // exactly that many empties the class without making the pool fetch more. The caller has to
    // release them.
    const BlockPool::Stats stats = BlockPool::GetStats(size);
    std::vector<void*> taken;
    for (std::size_t i = stats.blocksInUse; i < stats.blocksHeld; ++i)
        taken.push_back(BlockPool::Allocate(size));
    return taken;
}

// Blocks held by a test, given back when it ends.
struct HeldBlocks
{
    // The size is kept beside each block because Release needs it.
    std::vector<std::pair<void*, std::size_t>> blocks;
    // Takes over blocks allocated elsewhere; from here on the destructor releases them.
    void Take(std::vector<void*> list, std::size_t size)
    {
        for (void* block : list)
            blocks.emplace_back(block, size);
    }
    void* Allocate(std::size_t size)
    {
        blocks.emplace_back(BlockPool::Allocate(size), size);
        return blocks.back().first;
    }
    // Runs on every way out of a test, including a failed ASSERT, so a failure doesn't leave
    // blocks in use for later tests. Hand this struct on by reference, since a copy would release
    // the same blocks again.
    ~HeldBlocks()
    {
        for (const auto& [block, size] : blocks)
            BlockPool::Release(block, size);
    }
};

// Carves 1 KB blocks from the run until `bytes` follow in the current run without a new one;
// false if the run never had that room.
[[nodiscard]] bool MakeRoomInRun(HeldBlocks& held, std::size_t bytes)
{
    // With no free 1 KB block left, each grouped request below has to be carved from the run.
    held.Take(TakeEveryFree(1024), 1024);
    BlockPool::GroupScope group;
    // Carving a whole chunk and `bytes` more is enough to use up the current run and move on to a
    // new one, so the loop is sure to end.
    for (std::size_t carved = 0; carved <= BlockPool::ChunkBytes + bytes; carved += 1024)
    {
        // Checked before carving, so the room found is still untouched when the caller starts its
        // own group.
        if (BlockPool::GetStats().runBytesLeft >= bytes)
            return true;
        held.Allocate(1024);
    }
    return false;
}

// The space a block takes up in a run: the block size rounded up to whole lines. 656 bytes take
// 704, and 1000 become a 1008-byte block that takes 1024.
std::size_t LineRounded(std::size_t size)
{
    return (BlockPool::BlockSize(size) + 63) / 64 * 64;
}

TEST(BlockPoolTest, BlocksOfAGroupFollowEachOtherEachStartingALineWhateverTheirSize)
{
    if (!BlocksAreReused)
        GTEST_SKIP() << "blocks come from the heap";
    // Sizes no engine object takes; 64 bytes (one line) and 1 KB are the grouped bounds.
    const std::vector<std::size_t> sizes{656, 64, 880, 1000, 208, 1024, 672};
    HeldBlocks held;
    // A free block left in one of these classes would be used before the run and break the row.
    for (std::size_t size : sizes)
        held.Take(TakeEveryFree(size), size);
    std::size_t bytes = 0;
    for (std::size_t size : sizes)
        bytes += LineRounded(size);
    // The seven sizes add up to 4672 bytes. A run ending halfway would put the rest elsewhere, so
    // the room is secured first.
    ASSERT_TRUE(MakeRoomInRun(held, bytes));

    std::vector<void*> grouped;
    {
        BlockPool::GroupScope group;
        for (std::size_t size : sizes)
            grouped.push_back(held.Allocate(size));
    }
    for (size_t i = 0; i < grouped.size(); ++i)
    {
        EXPECT_TRUE(StartsALine(grouped[i])) << sizes[i] << " bytes";
        if (i > 0)
        {
            // Each block starts where the previous one's lines end: the 64-byte block lies 704
            // bytes after the 656-byte one.
            EXPECT_EQ(Address(grouped[i]), Address(grouped[i - 1]) + LineRounded(sizes[i - 1]))
                << sizes[i] << " bytes after " << sizes[i - 1];
        }
    }

    // Once the group is closed, each size keeps to its own chunk again.
    const std::size_t left = BlockPool::GetStats().runBytesLeft;
    // The same size as the first grouped block, but outside a group it must leave the run alone.
    held.Allocate(sizes[0]);
    EXPECT_EQ(BlockPool::GetStats().runBytesLeft, left);
}

TEST(BlockPoolTest, SmallAndLargeBlocksStayWithTheirSizesInsideAGroupAndGroupsNest)
{
    if (!BlocksAreReused)
        GTEST_SKIP() << "blocks come from the heap";
    constexpr std::size_t object = 848;
    HeldBlocks held;
    for (std::size_t size : {object, std::size_t{48}, std::size_t{2048}})
        held.Take(TakeEveryFree(size), size);
    // 848 bytes take 896 in a run, so this asks for 3648, room for the three objects and some to
    // spare.
    ASSERT_TRUE(MakeRoomInRun(held, 4 * LineRounded(object) + 64));
    void *first = nullptr, *second = nullptr, *third = nullptr;
    {
        BlockPool::GroupScope outer;
        first = held.Allocate(object);
        held.Allocate(48);   // a handle's size: out of the objects' lines
        held.Allocate(2048); // a list that grows with the match
        {
            // Closing this inner scope must not end the outer one, which the third block checks.
            BlockPool::GroupScope inner;
            second = held.Allocate(object);
        }
        third = held.Allocate(object); // the outer group is still open
    }
    // The blocks of 48 and 2048 bytes were asked for in between. That the two objects still touch
    // shows neither came from the run.
    EXPECT_EQ(Address(second), Address(first) + LineRounded(object));
    EXPECT_EQ(Address(third), Address(second) + LineRounded(object));
}

TEST(BlockPoolTest, AReleasedGroupedBlockIsTheNextOfItsSizeInsideAGroupAndOut)
{
    if (!BlocksAreReused)
        GTEST_SKIP() << "blocks come from the heap";
    constexpr std::size_t size = 784;
    HeldBlocks held;
    held.Take(TakeEveryFree(size), size);
    void* a = nullptr;
    void* b = nullptr;
    {
        BlockPool::GroupScope group;
        // Allocated directly and not through `held`, because the test releases these two itself.
        a = BlockPool::Allocate(size);
        b = BlockPool::Allocate(size);
    }
    BlockPool::Release(a, size);
    // Released blocks go to one list per size, so a block carved in a group also serves a request
    // made outside one.
    void* outside = BlockPool::Allocate(size);
    EXPECT_EQ(outside, a);
    BlockPool::Release(b, size);
    {
        BlockPool::GroupScope group;
        void* inside = BlockPool::Allocate(size);
        EXPECT_EQ(inside, b) << "a group takes a freed block before carving a new one";
        BlockPool::Release(inside, size);
    }
    BlockPool::Release(outside, size);
    // What remains in use are the blocks taken at the start to empty the class.
    EXPECT_EQ(BlockPool::GetStats(size).blocksInUse, held.blocks.size());
}

// Grouped, plain, small and large blocks, released and asked for again in turns: no two live
// blocks overlap (the room skipped to start a line and a run's end go to the free lists).
TEST(BlockPoolTest, NoTwoLiveBlocksOverlapWhenGroupedAndPlainBlocksMix)
{
    if (!BlocksAreReused)
        GTEST_SKIP() << "blocks come from the heap";
    std::vector<std::pair<void*, std::size_t>> live;
    // Compares full block sizes, not the bytes asked for, so an overlap in the padding counts too.
    // An ASSERT in here leaves only the lambda; the test itself goes on.
    const auto check = [&](const char* when)
    {
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
        for (const auto& [block, size] : live)
            spans.emplace_back(Address(block), Address(block) + BlockPool::BlockSize(size));
        // Sorted by start address, any overlap must also show between two neighbours, so one pass
        // is enough.
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i)
            ASSERT_LE(spans[i - 1].second, spans[i].first) << "blocks overlap " << when;
    };
    // Mixes sizes below, inside and above the range that groups carve from the run.
    const std::size_t sizes[] = {16, 32, 48, 64, 80, 112, 304, 512, 1008, 1024, 2048};
    unsigned step = 0;
    for (int round = 0; round < 6; ++round)
    {
        {
            BlockPool::GroupScope group;
            for (int i = 0; i < 300; ++i)
            {
                // There are 11 sizes and 7 shares no factor with 11, so the index reaches all of
                // them in a scattered order. The factor 5 below does the same in another order.
                const std::size_t size = sizes[(step++ * 7) % std::size(sizes)];
                void* block = BlockPool::Allocate(size);
                std::memset(block, round, size);
                live.emplace_back(block, size);
            }
        }
        // The same sizes outside a group, so plain chunks are carved between the grouped runs.
        for (int i = 0; i < 200; ++i)
        {
            const std::size_t size = sizes[(step++ * 5) % std::size(sizes)];
            void* block = BlockPool::Allocate(size);
            std::memset(block, round, size);
            live.emplace_back(block, size);
        }
        check("after allocating");
        // Going backwards, an erase moves only entries that have already been visited. The round
        // number shifts which third is released.
        for (size_t i = live.size(); i-- > 0;) // every third one back, from the end
            if (i % 3 == static_cast<size_t>(round % 3))
            {
                BlockPool::Release(live[i].first, live[i].second);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            }
    }
    check("at the end");
    for (const auto& [block, size] : live)
        BlockPool::Release(block, size);
}

TEST(BlockPoolTest, ReservingForGrowthLeavesTheRunRoomForAsManyAgainOfTheGroupedSizes)
{
    constexpr std::size_t size = 816;
    HeldBlocks held;
    {
        BlockPool::GroupScope group;
        for (int i = 0; i < 200; ++i)
            held.Allocate(size);
    }
    BlockPool::ReserveForGrowth();
    // The run's spare room counts towards the target too, so a second call finds nothing to add.
    EXPECT_EQ(BlockPool::ReserveForGrowth(), 0u) << "nothing more to take";
    const std::size_t taken = BlockPool::GetStats().bytesTaken;
    {
        // 816 bytes take 832 in a run, so this carves 166400 bytes, all of which the reserve must
        // have provided.
        BlockPool::GroupScope group;
        for (int i = 0; i < 200; ++i) // as many again, built mid-match
            held.Allocate(size);
    }
    if (BlocksAreReused)
    {
        EXPECT_EQ(BlockPool::GetStats().bytesTaken, taken) << "the pool reached for the heap";
    }
}

// Its fields have defaults that the test overwrites, so leftovers from an earlier object in the
// same memory would show.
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
    // Address and id are copied now because `used` can't be read once its object is gone. The
    // address is only compared, never followed.
    const void* usedMemory = &used;
    const uint64_t usedId = used.InstanceId();
    Ref<Projectile> oldRef(&used);
    Destroy(first);
    // The destroyed object is gone after this frame, which is when the handle turns false.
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
    // One Awake for the new component; the earlier one's count has not carried over.
    EXPECT_EQ(fresh.awakes, 1);
    // Ids keep rising even when the memory is the same, so the two components can be told apart.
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
    // Compares addresses: both objects refer to one stored string.
    EXPECT_EQ(&a.Name(), &b.Name());
    // The rename must point `b` at another string. Editing the shared one would rename `a` as
    // well.
    b.SetName("Renamed");
    EXPECT_EQ(a.Name(), longName);
    EXPECT_EQ(b.Name(), "Renamed");
    EXPECT_EQ(World::Current().Find("Renamed"), &b);
    EXPECT_EQ(GameObject::Create().Name(), "GameObject");
}

// A template's parts, and what its components make while they wake, are carved together.
struct Keelson : Component
{
    // 600 bytes of payload put the component within the sizes that groups carve from the run.
    std::array<float, 150> frames{};
};
struct Rigging : Component
{
    static constexpr std::size_t LineBytes = 720;
    std::array<float, 170> ropes{};
    void* lines = nullptr;
    // Allocated while waking, so the block joins the template's run only if the group is still
    // open at that point.
    void Awake() override { lines = BlockPool::Allocate(LineBytes); }
    ~Rigging() override { BlockPool::Release(lines, LineBytes); }
};

TEST_F(BlockPoolObjectTest, ATemplatesComponentsAndWhatTheyMakeWhileWakingSitTogether)
{
    if (!BlocksAreReused)
        GTEST_SKIP() << "blocks come from the heap";
    HeldBlocks held;
    // All three sizes are emptied first, or a free block from elsewhere could stand in for one
    // carved from the run.
    for (std::size_t size : {sizeof(Keelson), sizeof(Rigging), Rigging::LineBytes})
        held.Take(TakeEveryFree(size), size);
    constexpr std::size_t span = 8192; // the whole tree, objects and components
    ASSERT_TRUE(MakeRoomInRun(held, span));

    // The function adds the parts to the root it is given. The mast is a child, so the tree has
    // two objects with one component each.
    GameObject& ship = World::Current().BuildObject(
        [](GameObject& root)
        {
            root.AddComponent<Keelson>();
            GameObject::Create("Mast", &root.GetTransform()).AddComponent<Rigging>();
        },
        nullptr, Vector3(0.0f), IdentityRotation, "Ship");
    const auto* keelson = ship.GetComponent<Keelson>();
    const auto* rigging = ship.GetComponentInChildren<Rigging>();
    ASSERT_TRUE(keelson && rigging && rigging->lines);
    EXPECT_TRUE(StartsALine(keelson) && StartsALine(rigging) && StartsALine(rigging->lines));
    // Addresses rise in the order things are made: the root's component, the child's component,
    // then the block its Awake asks for.
    EXPECT_LT(Address(keelson), Address(rigging));
    EXPECT_LT(Address(rigging), Address(rigging->lines));
    EXPECT_LT(Address(rigging->lines) - Address(keelson), span);

    // Built and awake: what comes after is not the template's.
    const std::size_t left = BlockPool::GetStats().runBytesLeft;
    // With its class emptied above, this Keelson needs a newly carved block. The unchanged run
    // shows that it came from the size's own chunk.
    GameObject::Create("Buoy").AddComponent<Keelson>();
    EXPECT_EQ(BlockPool::GetStats().runBytesLeft, left);
}

TEST_F(BlockPoolObjectTest, ATemplateThatThrowsLeavesNoGroupOpen)
{
    // The exception has to pass through BuildObject to the caller and close the group on its way.
    EXPECT_THROW(World::Current().BuildObject(
                     [](GameObject& root)
                     {
                         root.AddComponent<Keelson>();
                         throw std::runtime_error("a broken template");
                     },
                     nullptr, Vector3(0.0f), IdentityRotation, "Wreck"),
                 std::runtime_error);
    HeldBlocks held;
    // Once the free blocks are gone, the next Keelson must be carved. A group left open would
    // carve it from the run and lower the bytes left.
    held.Take(TakeEveryFree(sizeof(Keelson)), sizeof(Keelson));
    const std::size_t left = BlockPool::GetStats().runBytesLeft;
    GameObject::Create("Buoy").AddComponent<Keelson>();
    EXPECT_EQ(BlockPool::GetStats().runBytesLeft, left);
}

} // namespace
