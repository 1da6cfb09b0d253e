#include "Engine/Physics/SweepBroadphase.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace Engine::PhysicsDetail
{

struct SweepBroadphase::Proxy : btBroadphaseProxy
{
    Proxy(const btVector3& low, const btVector3& high, void* user, int group, int mask)
        : btBroadphaseProxy(low, high, user, group, mask)
    {
    }
    size_t index = 0;  // in m_proxies
    btVector3 lastMin; // the box at the last sweep
    btVector3 lastMax;
    bool swept = false; // false until a sweep has seen it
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
    const __m128 ok = _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(minA.m_floats), _mm_loadu_ps(maxB.m_floats)),
                                 _mm_cmple_ps(_mm_loadu_ps(minB.m_floats), _mm_loadu_ps(maxA.m_floats)));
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
    m_lows.reserve(2048);
    m_boxes.reserve(2048);
    ReservePairs(m_pairs, 1024);
}

SweepBroadphase::~SweepBroadphase() = default;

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
    const auto at = std::upper_bound(m_sorted.begin(), m_sorted.end(), raw->m_aabbMin[axis],
                                     [axis](float low, const Proxy* p) { return low < p->m_aabbMin[axis]; });
    m_sorted.insert(at, raw);
    return raw;
}

void SweepBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher)
{
    auto* gone = static_cast<Proxy*>(proxy);
    m_pairs.removeOverlappingPairsContainingProxy(gone, dispatcher);
    m_sorted.erase(std::find(m_sorted.begin(), m_sorted.end(), gone));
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
        Proxy* proxy = m_sorted[i];
        // A swept box widens every box by its own extent.
        const btVector3 bounds[2] = {proxy->m_aabbMin - aabbMax, proxy->m_aabbMax - aabbMin};
        btScalar enter = 0.0f;
        if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, enter, 0.0f,
                       rayCallback.m_lambda_max))
            rayCallback.process(proxy);
    }
}

void SweepBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback)
{
    for (size_t i = 0; i < m_sorted.size(); ++i)
    {
        Proxy* proxy = m_sorted[i];
        if (TestAabbAgainstAabb2(aabbMin, aabbMax, proxy->m_aabbMin, proxy->m_aabbMax))
            callback.process(proxy);
    }
}

// The axis along which the boxes' centres spread the most: the fewest boxes share a stretch.
void SweepBroadphase::PickAxis()
{
    if (m_sorted.size() < 2)
        return;
    btVector3 sum(0, 0, 0);
    btVector3 squares(0, 0, 0);
    for (const Proxy* proxy : m_sorted)
    {
        const btVector3 centre = (proxy->m_aabbMin + proxy->m_aabbMax) * 0.5f;
        sum += centre;
        squares += centre * centre;
    }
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
}

void SweepBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher)
{
    PickAxis();
    const int axis = m_axis;
    const size_t count = m_sorted.size();
    m_lows.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_lows[i] = m_sorted[i]->m_aabbMin[axis];
    // Insertion sort: boxes move a little each step, so this is close to one pass.
    for (size_t i = 1; i < count; ++i)
    {
        Proxy* moving = m_sorted[i];
        const float low = m_lows[i];
        size_t j = i;
        for (; j > 0 && m_lows[j - 1] > low; --j)
        {
            m_sorted[j] = m_sorted[j - 1];
            m_lows[j] = m_lows[j - 1];
        }
        m_sorted[j] = moving;
        m_lows[j] = low;
    }
    m_boxes.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_boxes[i] = {m_sorted[i]->m_aabbMin, m_sorted[i]->m_aabbMax};
    if (m_pairs.getNumOverlappingPairs() > 0)
    {
        SeparatedPairs separated;
        m_pairs.processAllOverlappingPairs(&separated, dispatcher);
    }
    for (size_t i = 0; i < count; ++i)
    {
        const Box& boxA = m_boxes[i];
        const float reach = boxA.max[axis];
        for (size_t j = i + 1; j < count && m_lows[j] <= reach; ++j)
        {
            const Box& boxB = m_boxes[j];
            if (!OverlapAtOnce(boxA.min, boxA.max, boxB.min, boxB.max))
                continue;
            // Only boxes that have just come to overlap make a pair; the filter decides. The
            // engine replaces a proxy whenever the filter's answer for it may change, and a
            // new proxy has no last box.
            Proxy* a = m_sorted[i];
            Proxy* b = m_sorted[j];
            if (!(a->swept && b->swept && Overlap(a->lastMin, a->lastMax, b->lastMin, b->lastMax)))
                m_pairs.addOverlappingPair(a, b);
        }
    }
    for (Proxy* proxy : m_sorted)
    {
        proxy->lastMin = proxy->m_aabbMin;
        proxy->lastMax = proxy->m_aabbMax;
        proxy->swept = true;
    }
}

void SweepBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const
{
    if (m_sorted.empty())
    {
        aabbMin = aabbMax = btVector3(0, 0, 0);
        return;
    }
    aabbMin = m_sorted.front()->m_aabbMin;
    aabbMax = m_sorted.front()->m_aabbMax;
    for (const Proxy* proxy : m_sorted)
    {
        aabbMin.setMin(proxy->m_aabbMin);
        aabbMax.setMax(proxy->m_aabbMax);
    }
}

} // namespace Engine::PhysicsDetail
