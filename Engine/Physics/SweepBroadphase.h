#pragma once
// A broadphase for worlds of a few hundred objects that nearly all move every step: the boxes
// are kept sorted along the axis they are most spread over (insertion sort, as the order
// barely changes between steps) and one sweep finds every overlapping pair. Bullet's tree
// broadphase rebuilds leaves and queries the tree whenever a box leaves its padding, which
// for sailing ships is nearly every step.

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::PhysicsDetail
{

class SweepBroadphase final : public btBroadphaseInterface
{
public:
    SweepBroadphase();
    ~SweepBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &m_pairs; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &m_pairs; }
    // The box around every proxy (a point at the origin when there are none).
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    [[nodiscard]] int ProxyCount() const noexcept { return static_cast<int>(m_sorted.size()); }

private:
    struct Proxy;
    // A box as the sweep reads it: 32 bytes, two to a cache line, aligned for SSE loads
    // (btVector3 itself is not, in this build of Bullet).
    struct alignas(16) Box
    {
        btVector3 min;
        btVector3 max;
    };
    btHashedOverlappingPairCache m_pairs;
    std::vector<std::unique_ptr<Proxy>> m_proxies; // owning, in no order; index kept in the proxy
    // The proxies by the low end of their boxes on `m_axis` (sorted at each sweep; a new proxy
    // goes into its place at once), with their boxes beside them in the same order, so that a
    // sweep reads boxes in a row instead of through every proxy. Each proxy knows its slot.
    std::vector<Proxy*> m_sorted;
    std::vector<Box> m_boxes;       // as set now
    std::vector<Box> m_last;        // as at the last sweep; all NaN (meets nothing) for a new proxy
    std::vector<Box> m_moved;       // m_last while the boxes change places for a new axis
    std::vector<uint32_t> m_moving; // at a sweep, the slots of the boxes moved since the last
    int m_axis = 0;
    int m_nextId = 2;
    // The box around every proxy, worked out in the order of `m_sorted` at a sweep or when
    // asked; known until a box, the order or the set of proxies changes.
    mutable Box m_union{};
    mutable bool m_unionKnown = false;

    void PickAxis();
    void SortAlongAxis();
    void Place(size_t from); // renumbers the slots from `from` on
    static void Widen(Box& bounds, const Box& box) noexcept;
    [[nodiscard]] static bool SamePlace(const Box& a, const Box& b) noexcept;
};

} // namespace Engine::PhysicsDetail
