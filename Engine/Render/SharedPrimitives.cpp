/*
 * Each shape function packs its arguments into a Key and gives Get a lambda that calls the
 * matching Primitives builder. Get looks the key up in one process-wide map and runs the lambda
 * only when no mesh is stored there. Get and Count lock the same mutex.
 */
#include "Engine/Render/SharedPrimitives.h"

#include "Engine/Render/Mesh.h"
#include "Engine/Render/Primitives.h"

#include <array>
#include <map>
#include <mutex>

namespace Engine::SharedPrimitives
{
namespace
{

// Part of the key, so equal numbers of different shapes stay apart: Box (3, 1, 1) and Hull (3, 1,
// 1, 0) both give {3, 1, 1, 0} with count 0.
enum class Shape
{
    Box,
    Sphere,
    Cylinder,
    Hull,
    SawBlade,
};

struct Key
{
    Shape shape;
    std::array<float, 4> numbers; // the builder's arguments, unused ones zero
    int count;                    // subdivisions, segments or teeth
    auto operator<=>(const Key&) const = default;
};

struct Cache
{
    std::mutex mutex;
    std::map<Key, std::shared_ptr<Mesh>> meshes;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// A template, not a std::function: the builders' captures would cost a heap block on every
// ask, and almost every ask finds its mesh built already.
template <class Build> std::shared_ptr<Mesh> Get(const Key& key, Build&& build)
{
    Cache& cache = TheCache();
    // Held while build runs too, so threads asking at once for a new shape build it once. A
    // builder must not call back into this cache: the mutex is not recursive.
    const std::lock_guard lock(cache.mutex);
    // A new key gets a null entry here, filled through the reference without a second lookup.
    std::shared_ptr<Mesh>& slot = cache.meshes[key];
    if (!slot)
        slot = build();
    return slot;
}

} // namespace

std::shared_ptr<Mesh> Box(const Vector3& size)
{
    return Get({Shape::Box, {size.x, size.y, size.z, 0.0f}, 0}, [&] { return Primitives::Box(size); });
}

std::shared_ptr<Mesh> Sphere(float radius, int subdivisions)
{
    return Get({Shape::Sphere, {radius, 0.0f, 0.0f, 0.0f}, subdivisions},
               [&] { return Primitives::Sphere(radius, subdivisions); });
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments)
{
    return Get({Shape::Cylinder, {radius, height, 0.0f, 0.0f}, segments},
               [&] { return Primitives::Cylinder(radius, height, segments); });
}

std::shared_ptr<Mesh> Hull(float length, float width, float height, float bowLength)
{
    return Get({Shape::Hull, {length, width, height, bowLength}, 0},
               [&] { return Primitives::Hull(length, width, height, bowLength); });
}

std::shared_ptr<Mesh> SawBlade(float radius, int teeth, float toothDepth, float thickness)
{
    return Get({Shape::SawBlade, {radius, toothDepth, thickness, 0.0f}, teeth},
               [&] { return Primitives::SawBlade(radius, teeth, toothDepth, thickness); });
}

size_t Count()
{
    Cache& cache = TheCache();
    const std::lock_guard lock(cache.mutex);
    return cache.meshes.size();
}

} // namespace Engine::SharedPrimitives
