#include "Engine/Physics/SweepBroadphase.h"

#include <LinearMath/btAabbUtil2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

using Engine::PhysicsDetail::SweepBroadphase;

namespace
{

struct Box
{
    btVector3 low;
    btVector3 high;
    btBroadphaseProxy* proxy = nullptr;
};

using PairSet = std::set<std::pair<int, int>>;

std::pair<int, int> Key(const btBroadphaseProxy* a, const btBroadphaseProxy* b)
{
    return std::minmax(a->m_uniqueId, b->m_uniqueId);
}

PairSet CachedPairs(SweepBroadphase& broadphase)
{
    PairSet pairs;
    btBroadphasePairArray& array = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i)
        pairs.insert(Key(array[i].m_pProxy0, array[i].m_pProxy1));
    return pairs;
}

PairSet BruteForcePairs(const std::vector<Box>& boxes)
{
    PairSet pairs;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (TestAabbAgainstAabb2(boxes[i].low, boxes[i].high, boxes[j].low, boxes[j].high))
                pairs.insert(Key(boxes[i].proxy, boxes[j].proxy));
    return pairs;
}

class SweepBroadphaseTest : public ::testing::Test
{
protected:
    SweepBroadphase broadphase;
    std::vector<Box> boxes;

    void Add(const btVector3& centre, const btVector3& half)
    {
        Box box{centre - half, centre + half};
        box.proxy = broadphase.createProxy(box.low, box.high, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr);
        boxes.push_back(box);
    }

    void Move(Box& box, const btVector3& by)
    {
        box.low += by;
        box.high += by;
        broadphase.setAabb(box.proxy, box.low, box.high, nullptr);
    }
};

// Boxes drift along x while the crowd spreads out along z, so the sweep axis changes part
// way; proxies come and go throughout. After every sweep the pairs must be exactly the
// overlapping boxes.
TEST_F(SweepBroadphaseTest, PairsAreExactlyTheOverlappingBoxesWhileBoxesMoveComeAndGo)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 60; ++i)
        Add({20.0f * unit(random), 0.0f, 2.0f * unit(random)}, {1.0f + 0.5f * unit(random), 1.0f, 1.0f});

    bool sawPairs = false;
    for (int step = 0; step < 300; ++step)
    {
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const float side = (i % 2 == 0) ? 1.0f : -1.0f;
            Move(boxes[i],
                 {0.3f * unit(random), 0.0f, step < 150 ? 0.4f * side * (1.0f + unit(random)) : 0.0f});
        }
        if (step % 25 == 10)
        {
            broadphase.destroyProxy(boxes.front().proxy, nullptr);
            boxes.erase(boxes.begin());
            Add({boxes.back().low.x(), 0.0f, boxes.back().low.z()}, {1.0f, 1.0f, 1.0f});
        }
        broadphase.calculateOverlappingPairs(nullptr);
        const PairSet expected = BruteForcePairs(boxes);
        ASSERT_EQ(CachedPairs(broadphase), expected) << "after step " << step;
        sawPairs = sawPairs || !expected.empty();
    }
    EXPECT_TRUE(sawPairs);
    EXPECT_EQ(broadphase.ProxyCount(), static_cast<int>(boxes.size()));
}

// Only some boxes move each step (a sweep looks at pairs of two boxes left in place no
// more), and now and then a box comes in against one that stays: after every sweep the pairs
// must still be exactly the overlapping boxes.
TEST_F(SweepBroadphaseTest, PairsStayExactWhileOnlySomeBoxesMove)
{
    struct Case
    {
        const char* name;
        size_t every; // the boxes that move: every n-th, starting with a step's own offset
    };
    for (const Case c : {Case{"every box", 1}, Case{"every third box", 3}, Case{"one box in forty", 40}})
    {
        SweepBroadphase fresh;
        std::vector<Box> crowd;
        auto add = [&](const btVector3& low, const btVector3& high)
        {
            Box box{low, high};
            box.proxy = fresh.createProxy(low, high, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr);
            crowd.push_back(box);
        };
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int i = 0; i < 40; ++i)
        {
            const btVector3 centre(8.0f * unit(random), 0.0f, 8.0f * unit(random));
            add(centre - btVector3(1.0f, 1.0f, 1.0f), centre + btVector3(1.0f, 1.0f, 1.0f));
        }
        for (size_t step = 0; step < 120; ++step)
        {
            for (size_t i = step % c.every; i < crowd.size(); i += c.every)
            {
                const btVector3 by(0.4f * unit(random), 0.0f, 0.4f * unit(random));
                crowd[i].low += by;
                crowd[i].high += by;
                fresh.setAabb(crowd[i].proxy, crowd[i].low, crowd[i].high, nullptr);
            }
            if (step % 30 == 29) // against the face of a box that may stay where it is
            {
                const Box& still = crowd[(step / 30) % crowd.size()];
                add({still.high.x(), still.low.y(), still.low.z()},
                    {still.high.x() + 1.0f, still.high.y(), still.high.z()});
            }
            fresh.calculateOverlappingPairs(nullptr);
            ASSERT_EQ(CachedPairs(fresh), BruteForcePairs(crowd)) << c.name << ", step " << step;
        }
    }
}

// A new broadphase starts with no pairs but with room for a crowded match's, taken by adding
// and removing stand-ins: a crowd of 780 pairs then fits without the list growing, and the
// pair cache's lookup still finds each pair.
TEST_F(SweepBroadphaseTest, StartsEmptyWithRoomForACrowdsPairsAndFindsThemAll)
{
    btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
    EXPECT_EQ(cache.getNumOverlappingPairs(), 0);
    const int room = cache.getOverlappingPairArray().capacity();
    EXPECT_GE(room, 1024);

    for (int i = 0; i < 40; ++i) // all in one heap: every two of them overlap
        Add({0.05f * static_cast<float>(i), 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    broadphase.calculateOverlappingPairs(nullptr);
    EXPECT_EQ(cache.getNumOverlappingPairs(), 40 * 39 / 2);
    EXPECT_EQ(CachedPairs(broadphase), BruteForcePairs(boxes));
    EXPECT_EQ(cache.getOverlappingPairArray().capacity(), room);
    for (size_t i = 1; i < boxes.size(); i += 7)
        EXPECT_NE(cache.findPair(boxes[i - 1].proxy, boxes[i].proxy), nullptr) << "pair " << i;
}

// Boxes that share only a face still pair, on whichever axis they meet; a gap of the
// smallest float step parts them. The second box is placed beside the first along one axis.
TEST_F(SweepBroadphaseTest, BoxesMeetingAtAFacePairAndTheSmallestGapPartsThem)
{
    struct Case
    {
        int axis;
        bool gap;
    };
    for (const Case c :
         {Case{0, false}, Case{1, false}, Case{2, false}, Case{0, true}, Case{1, true}, Case{2, true}})
    {
        SweepBroadphase fresh;
        const btVector3 lowA(-1.0f, -1.0f, -1.0f);
        const btVector3 highA(1.0f, 1.0f, 1.0f);
        btVector3 lowB(-0.5f, -0.5f, -0.5f);
        btVector3 highB(0.5f, 0.5f, 0.5f);
        lowB[c.axis] = c.gap ? std::nextafter(1.0f, 2.0f) : 1.0f;
        highB[c.axis] = 3.0f;
        fresh.createProxy(lowA, highA, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr);
        fresh.createProxy(lowB, highB, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr);
        fresh.calculateOverlappingPairs(nullptr);
        EXPECT_EQ(fresh.getOverlappingPairCache()->getNumOverlappingPairs(), c.gap ? 0 : 1)
            << "axis " << c.axis << (c.gap ? " with a gap" : " touching");
    }
}

TEST_F(SweepBroadphaseTest, DestroyedProxyLeavesNoPairBehind)
{
    Add({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Add({1.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Add({3.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    broadphase.calculateOverlappingPairs(nullptr);
    ASSERT_EQ(CachedPairs(broadphase).size(), 2u);

    broadphase.destroyProxy(boxes[1].proxy, nullptr);
    boxes.erase(boxes.begin() + 1);
    EXPECT_TRUE(CachedPairs(broadphase).empty());
    broadphase.calculateOverlappingPairs(nullptr);
    EXPECT_TRUE(CachedPairs(broadphase).empty());
}

// New pairs join the cache in the order of the sweep, by the place of their lower box along
// the axis, then the other's: the dispatcher meets pairs in that order, and so the solver
// meets their contacts, so the same world must give the same order whatever way the boxes
// came in.
TEST_F(SweepBroadphaseTest, NewPairsJoinInSweepOrderWhateverOrderTheBoxesCameIn)
{
    const float lows[] = {3.0f, 0.0f, 4.5f, 1.5f, 6.0f, 0.5f, 2.5f}; // added in this order
    for (const float low : lows)
        Add({low + 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    broadphase.calculateOverlappingPairs(nullptr);

    std::vector<const btBroadphaseProxy*> alongX;
    for (const Box& box : boxes)
        alongX.push_back(box.proxy);
    std::sort(alongX.begin(), alongX.end(),
              [](const btBroadphaseProxy* a, const btBroadphaseProxy* b)
              { return a->m_aabbMin.x() < b->m_aabbMin.x(); });
    std::vector<std::pair<int, int>> expected;
    for (size_t i = 0; i < alongX.size(); ++i)
        for (size_t j = i + 1; j < alongX.size(); ++j)
            if (alongX[j]->m_aabbMin.x() <= alongX[i]->m_aabbMax.x())
                expected.emplace_back(alongX[i]->m_uniqueId, alongX[j]->m_uniqueId);
    std::vector<std::pair<int, int>> cached;
    btBroadphasePairArray& array = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i)
    {
        // The cache stores a pair with its lower id first; order it as the sweep met it.
        const btBroadphaseProxy* a = array[i].m_pProxy0;
        const btBroadphaseProxy* b = array[i].m_pProxy1;
        if (b->m_aabbMin.x() < a->m_aabbMin.x())
            std::swap(a, b);
        cached.emplace_back(a->m_uniqueId, b->m_uniqueId);
    }
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_EQ(cached, expected);
}

class Collect final : public btBroadphaseRayCallback
{
public:
    explicit Collect(const btVector3& from, const btVector3& to)
    {
        const btVector3 direction = (to - from).normalized();
        for (int axis = 0; axis < 3; ++axis)
            m_rayDirectionInverse[axis] = direction[axis] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[axis];
        m_signs[0] = m_rayDirectionInverse[0] < 0.0f;
        m_signs[1] = m_rayDirectionInverse[1] < 0.0f;
        m_signs[2] = m_rayDirectionInverse[2] < 0.0f;
        m_lambda_max = direction.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        hits.insert(proxy->m_uniqueId);
        return true;
    }
    std::set<int> hits;
};

TEST_F(SweepBroadphaseTest, RayFindsTheBoxesItCrossesWithinItsLength)
{
    Add({0.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f});   // on the ray
    Add({0.0f, 3.0f, 10.0f}, {1.0f, 1.0f, 1.0f});  // beside it
    Add({0.0f, 0.0f, 30.0f}, {1.0f, 1.0f, 1.0f});  // beyond its end
    Add({0.5f, -0.5f, 15.0f}, {1.0f, 1.0f, 1.0f}); // on the ray, off its centre
    Collect ray({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f});
    broadphase.rayTest({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f}, ray);
    EXPECT_EQ(ray.hits, (std::set<int>{boxes[0].proxy->m_uniqueId, boxes[3].proxy->m_uniqueId}));

    btVector3 low;
    btVector3 high;
    broadphase.getBroadphaseAabb(low, high);
    EXPECT_EQ(low, btVector3(-1.0f, -1.5f, 4.0f));
    EXPECT_EQ(high, btVector3(1.5f, 4.0f, 31.0f));
}

// The box around every proxy, which ray casts ask for before each ray, and the boxes a ray
// crosses, are those set last: a box moved, added or removed after a sweep shows at once.
TEST_F(SweepBroadphaseTest, BoundsAndRaysFollowEveryChangeSinceTheSweep)
{
    Add({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Add({4.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Add({8.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    auto bounds = [&]
    {
        btVector3 low;
        btVector3 high;
        broadphase.getBroadphaseAabb(low, high);
        return std::make_pair(low, high);
    };
    auto crossed = [&](float z)
    {
        // A ray along x at height 0, at depth z.
        const btVector3 from(-5.0f, 0.0f, z);
        const btVector3 to(20.0f, 0.0f, z);
        Collect ray(from, to);
        broadphase.rayTest(from, to, ray);
        return ray.hits;
    };
    using Bounds = std::pair<btVector3, btVector3>;
    broadphase.calculateOverlappingPairs(nullptr);
    EXPECT_EQ(bounds(), Bounds({-1.0f, -1.0f, -1.0f}, {9.0f, 1.0f, 1.0f}));

    Move(boxes[1], {0.0f, 0.0f, 5.0f});
    EXPECT_EQ(bounds(), Bounds({-1.0f, -1.0f, -1.0f}, {9.0f, 1.0f, 6.0f})) << "after a move";
    EXPECT_EQ(crossed(5.0f), (std::set<int>{boxes[1].proxy->m_uniqueId}));
    EXPECT_EQ(crossed(0.0f), (std::set<int>{boxes[0].proxy->m_uniqueId, boxes[2].proxy->m_uniqueId}));

    Add({2.0f, -6.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(bounds(), Bounds({-1.0f, -7.0f, -1.0f}, {9.0f, 1.0f, 6.0f})) << "after an addition";

    broadphase.calculateOverlappingPairs(nullptr);
    broadphase.destroyProxy(boxes[2].proxy, nullptr);
    boxes.erase(boxes.begin() + 2);
    EXPECT_EQ(bounds(), Bounds({-1.0f, -7.0f, -1.0f}, {5.0f, 1.0f, 6.0f})) << "after a removal";
    // The boxes after the removed one keep their own places.
    Move(boxes[2], {0.0f, 6.0f, 0.0f});
    EXPECT_EQ(crossed(0.0f), (std::set<int>{boxes[0].proxy->m_uniqueId, boxes[2].proxy->m_uniqueId}));
    EXPECT_EQ(bounds(), Bounds({-1.0f, -1.0f, -1.0f}, {5.0f, 1.0f, 6.0f})) << "after the last move";
}

} // namespace
