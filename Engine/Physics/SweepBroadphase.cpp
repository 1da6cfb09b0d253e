#include "Engine/Physics/SweepBroadphase.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Engine::PhysicsDetail
{

struct SweepBroadphase::Proxy : btBroadphaseProxy
{
    Proxy(const btVector3& low, const btVector3& high, void* user, int group, int mask)
        : btBroadphaseProxy(low, high, user, group, mask)
    {
    }
    size_t index = 0; // in m_proxies
    size_t slot = 0;  // in m_sorted, m_boxes and m_last
};

namespace
{

[[nodiscard]] bool Overlap(const btVector3& minA, const btVector3& maxA, const btVector3& minB,
                           const btVector3& maxB) noexcept
{
    return minA.x() <= maxB.x() && minB.x() <= maxA.x() && minA.y() <= maxB.y() && minB.y() <= maxA.y() &&
           minA.z() <= maxB.z() && minB.z() <= maxA.z();
}

// The same test on all three axes at once, without a branch per axis: the sweep meets many
// boxes that share its own axis and no other.
[[nodiscard]] inline bool OverlapAtOnce(const btVector3& minA, const btVector3& maxA, const btVector3& minB,
                                        const btVector3& maxB) noexcept
{
#if defined(__SSE2__)
    const __m128 ok = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(minA.m_floats), _mm_load_ps(maxB.m_floats)),
                                 _mm_cmple_ps(_mm_load_ps(minB.m_floats), _mm_load_ps(maxA.m_floats)));
    return (_mm_movemask_ps(ok) & 7) == 7;
#else
    return Overlap(minA, maxA, minB, maxB);
#endif
}

[[nodiscard]] bool Overlap(const btBroadphaseProxy& a, const btBroadphaseProxy& b) noexcept
{
    return Overlap(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax);
}

// Drops the pairs whose boxes have come apart.
class SeparatedPairs final : public btOverlapCallback
{
public:
    bool processOverlap(btBroadphasePair& pair) override
    {
        return !Overlap(*pair.m_pProxy0, *pair.m_pProxy1);
    }
};

// Bullet's pair cache grows its pair list and hash tables only as the list reaches a new
// size, and cannot be asked to reserve them: adding more than `pairs` pairs of stand-in proxies
// and removing them again, last first, leaves that room behind with the list empty.
void ReservePairs(btHashedOverlappingPairCache& cache, int pairs)
{
    int count = 2;
    while (count * (count - 1) / 2 <= pairs)
        ++count;
    std::vector<btBroadphaseProxy> standIns;
    standIns.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        standIns.emplace_back(btVector3(0, 0, 0), btVector3(0, 0, 0), nullptr, -1, -1);
        standIns.back().m_uniqueId = -1 - i;
    }
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            cache.addOverlappingPair(&standIns[static_cast<size_t>(a)], &standIns[static_cast<size_t>(b)]);
    for (int a = count; a-- > 0;)
        for (int b = count; --b > a;)
            cache.removeOverlappingPair(&standIns[static_cast<size_t>(a)], &standIns[static_cast<size_t>(b)],
                                        nullptr);
}

} // namespace

SweepBroadphase::SweepBroadphase()
{
    // Room for a crowded match: a spawn's colliders enter without growing the lists.
    m_proxies.reserve(2048);
    m_sorted.reserve(2048);
    m_boxes.reserve(2048);
    m_last.reserve(2048);
    m_moved.reserve(2048);
    m_moving.reserve(2048);
    ReservePairs(m_pairs, 1024);
}

SweepBroadphase::~SweepBroadphase() = default;

void SweepBroadphase::Widen(Box& bounds, const Box& box) noexcept
{
#if defined(__SSE2__)
    // btVector3's setMin and setMax, lane by lane: a lane changes only where the box's is
    // beyond it (so a NaN in the box changes nothing).
    _mm_store_ps(bounds.min.m_floats,
                 _mm_min_ps(_mm_load_ps(box.min.m_floats), _mm_load_ps(bounds.min.m_floats)));
    _mm_store_ps(bounds.max.m_floats,
                 _mm_max_ps(_mm_load_ps(box.max.m_floats), _mm_load_ps(bounds.max.m_floats)));
#else
    bounds.min.setMin(box.min);
    bounds.max.setMax(box.max);
#endif
}

bool SweepBroadphase::SamePlace(const Box& a, const Box& b) noexcept
{
#if defined(__SSE2__)
    // The same bits on the three axes (the fourth lane is never read).
    const __m128i low = _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(a.min.m_floats)),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(b.min.m_floats)));
    const __m128i high = _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(a.max.m_floats)),
                                         _mm_load_si128(reinterpret_cast<const __m128i*>(b.max.m_floats)));
    return (_mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(low, high))) & 7) == 7;
#else
    return std::memcmp(a.min.m_floats, b.min.m_floats, 3 * sizeof(float)) == 0 &&
           std::memcmp(a.max.m_floats, b.max.m_floats, 3 * sizeof(float)) == 0;
#endif
}

void SweepBroadphase::Place(size_t from)
{
    for (size_t i = from; i < m_sorted.size(); ++i)
        m_sorted[i]->slot = i;
}

btBroadphaseProxy* SweepBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int,
                                                void* userPtr, int collisionFilterGroup,
                                                int collisionFilterMask, btDispatcher*)
{
    auto proxy =
        std::make_unique<Proxy>(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    proxy->m_uniqueId = m_nextId++;
    proxy->index = m_proxies.size();
    Proxy* raw = proxy.get();
    m_proxies.push_back(std::move(proxy));
    // Into its place at once, so that the order holds between sweeps too.
    const int axis = m_axis;
    const auto at = std::upper_bound(m_boxes.begin(), m_boxes.end(), raw->m_aabbMin[axis],
                                     [axis](float low, const Box& box) { return low < box.min[axis]; });
    const auto slot = at - m_boxes.begin();
    const btScalar none = std::numeric_limits<btScalar>::quiet_NaN();
    m_boxes.insert(at, {raw->m_aabbMin, raw->m_aabbMax});
    m_last.insert(m_last.begin() + slot, {btVector3(none, none, none), btVector3(none, none, none)});
    m_sorted.insert(m_sorted.begin() + slot, raw);
    Place(static_cast<size_t>(slot));
    m_unionKnown = false;
    return raw;
}

void SweepBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher)
{
    auto* gone = static_cast<Proxy*>(proxy);
    m_pairs.removeOverlappingPairsContainingProxy(gone, dispatcher);
    const auto slot = static_cast<std::ptrdiff_t>(gone->slot);
    m_sorted.erase(m_sorted.begin() + slot);
    m_boxes.erase(m_boxes.begin() + slot);
    m_last.erase(m_last.begin() + slot);
    Place(gone->slot);
    m_unionKnown = false;
    const size_t index = gone->index;
    if (index + 1 != m_proxies.size())
    {
        m_proxies[index] = std::move(m_proxies.back());
        m_proxies[index]->index = index;
    }
    m_proxies.pop_back();
}

void SweepBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher*)
{
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    m_boxes[static_cast<Proxy*>(proxy)->slot] = {aabbMin, aabbMax};
    m_unionKnown = false;
}

void SweepBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const
{
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void SweepBroadphase::rayTest(const btVector3& rayFrom, const btVector3&,
                              btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                              const btVector3& aabbMax)
{
    // Indexed: a callback may add or remove objects.
    for (size_t i = 0; i < m_sorted.size(); ++i)
    {
        const Box& box = m_boxes[i];
        // A swept box widens every box by its own extent.
        const btVector3 bounds[2] = {box.min - aabbMax, box.max - aabbMin};
        btScalar enter = 0.0f;
        if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, enter, 0.0f,
                       rayCallback.m_lambda_max))
            rayCallback.process(m_sorted[i]);
    }
}

void SweepBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback)
{
    for (size_t i = 0; i < m_sorted.size(); ++i)
        if (TestAabbAgainstAabb2(aabbMin, aabbMax, m_boxes[i].min, m_boxes[i].max))
            callback.process(m_sorted[i]);
}

// The axis along which the boxes' centres spread the most: the fewest boxes share a stretch.
void SweepBroadphase::PickAxis()
{
    if (m_sorted.size() < 2)
        return;
    btVector3 sum(0, 0, 0);
    btVector3 squares(0, 0, 0);
#if defined(__SSE2__)
    // Lane by lane the same float operations as btVector3's, four at a time.
    __m128 sums = _mm_setzero_ps();
    __m128 squareSums = _mm_setzero_ps();
    const __m128 half = _mm_set1_ps(0.5f);
    for (const Box& box : m_boxes)
    {
        const __m128 centre =
            _mm_mul_ps(_mm_add_ps(_mm_load_ps(box.min.m_floats), _mm_load_ps(box.max.m_floats)), half);
        sums = _mm_add_ps(sums, centre);
        squareSums = _mm_add_ps(squareSums, _mm_mul_ps(centre, centre));
    }
    alignas(16) float lanes[2][4];
    _mm_store_ps(lanes[0], sums);
    _mm_store_ps(lanes[1], squareSums);
    sum.setValue(lanes[0][0], lanes[0][1], lanes[0][2]);
    squares.setValue(lanes[1][0], lanes[1][1], lanes[1][2]);
#else
    for (const Box& box : m_boxes)
    {
        const btVector3 centre = (box.min + box.max) * 0.5f;
        sum += centre;
        squares += centre * centre;
    }
#endif
    const btScalar n = static_cast<btScalar>(m_sorted.size());
    const btVector3 spread = squares / n - (sum / n) * (sum / n);
    const int best = spread.maxAxis();
    // Switching costs a full sort: only for a clearly better axis.
    if (best == m_axis || spread[best] < 1.5f * spread[m_axis])
        return;
    m_axis = best;
    std::sort(m_sorted.begin(), m_sorted.end(),
              [axis = m_axis](const Proxy* a, const Proxy* b)
              { return a->m_aabbMin[axis] < b->m_aabbMin[axis]; });
    // The boxes follow their proxies, which still know their old slots; no allocation.
    m_moved.assign(m_last.begin(), m_last.end());
    for (size_t i = 0; i < m_sorted.size(); ++i)
    {
        const Proxy& proxy = *m_sorted[i];
        m_boxes[i] = {proxy.m_aabbMin, proxy.m_aabbMax};
        m_last[i] = m_moved[proxy.slot];
    }
    Place(0);
    m_unionKnown = false;
}

// Insertion sort: boxes move a little each step, so this is close to one pass.
void SweepBroadphase::SortAlongAxis()
{
    const int axis = m_axis;
    const size_t count = m_sorted.size();
    Box* const boxes = m_boxes.data();
    float previous = count > 0 ? boxes[0].min[axis] : 0.0f; // the low end before box i
    for (size_t i = 1; i < count; ++i)
    {
        const float low = boxes[i].min[axis];
        if (!(previous > low))
        {
            previous = low;
            continue;
        }
        Proxy* moving = m_sorted[i];
        const Box box = boxes[i];
        const Box last = m_last[i];
        size_t j = i;
        for (; j > 0 && boxes[j - 1].min[axis] > low; --j)
        {
            m_sorted[j] = m_sorted[j - 1];
            boxes[j] = boxes[j - 1];
            m_last[j] = m_last[j - 1];
            m_sorted[j]->slot = j;
        }
        m_sorted[j] = moving;
        boxes[j] = box;
        m_last[j] = last;
        moving->slot = j;
        previous = boxes[i].min[axis];
        m_unionKnown = false;
    }
}

void SweepBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher)
{
    PickAxis();
    SortAlongAxis();
    if (m_pairs.getNumOverlappingPairs() > 0)
    {
        SeparatedPairs separated;
        m_pairs.processAllOverlappingPairs(&separated, dispatcher);
    }
    const int axis = m_axis;
    const size_t count = m_sorted.size();
    // A pair can only have just come to overlap if one of its boxes moved: the row of a box
    // left where it was looks only at the boxes that moved. A box whose low end is not a
    // number counts as moved, so that such a row stops where a full row would.
    m_moving.resize(count);
    Box* const boxes = m_boxes.data();
    Box* const last = m_last.data();
    uint32_t* const moving = m_moving.data();
    size_t movingCount = 0;
    for (size_t k = 0; k < count; ++k)
    {
        moving[movingCount] = static_cast<uint32_t>(k);
        movingCount += !SamePlace(boxes[k], last[k]) || !(boxes[k].min[axis] == boxes[k].min[axis]) ? 1 : 0;
    }
    if (count > 0)
        m_union = boxes[0];
    const uint32_t* nextMoving = moving; // the first moved box after the row
    const uint32_t* const endMoving = moving + movingCount;
    for (size_t i = 0; i < count; ++i)
    {
        const Box& boxA = boxes[i];
        const Box& lastA = last[i];
        const float reach = boxA.max[axis];
        // Only boxes that have just come to overlap make a pair; the filter decides. The
        // engine replaces a proxy whenever the filter's answer for it may change, and a new
        // proxy's last box meets nothing.
        auto meet = [&](size_t j)
        {
            if (!OverlapAtOnce(lastA.min, lastA.max, last[j].min, last[j].max))
                m_pairs.addOverlappingPair(m_sorted[i], m_sorted[j]);
        };
        if (nextMoving != endMoving && *nextMoving == i)
        {
            ++nextMoving;
            const Box* const end = boxes + count;
            for (const Box* boxB = &boxA + 1; boxB != end && boxB->min[axis] <= reach; ++boxB)
                if (OverlapAtOnce(boxA.min, boxA.max, boxB->min, boxB->max))
                    meet(static_cast<size_t>(boxB - boxes));
        }
        else
        {
            for (const uint32_t* j = nextMoving; j != endMoving && boxes[*j].min[axis] <= reach; ++j)
                if (OverlapAtOnce(boxA.min, boxA.max, boxes[*j].min, boxes[*j].max))
                    meet(*j);
        }
        // Later rows read only the last boxes after their own.
        last[i] = boxA;
        Widen(m_union, boxA);
    }
    m_unionKnown = true;
}

void SweepBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const
{
    if (m_sorted.empty())
    {
        aabbMin = aabbMax = btVector3(0, 0, 0);
        return;
    }
    if (!m_unionKnown)
    {
        m_union = m_boxes.front();
        for (const Box& box : m_boxes)
            Widen(m_union, box);
        m_unionKnown = true;
    }
    aabbMin = m_union.min;
    aabbMax = m_union.max;
}

} // namespace Engine::PhysicsDetail
