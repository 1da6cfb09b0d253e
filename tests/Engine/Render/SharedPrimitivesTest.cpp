/*
 * Asks the shared cache for each shape twice and expects one mesh back, then changes a single
 * argument and expects a different one. The rows of CASES all run through the same test body,
 * which compares pointers for sharing, compares geometry with a mesh from Primitives, and watches
 * the cache's count. That count is common to all rows, so a row's neighbour has to be a shape that
 * nothing before it has requested.
 */
#include "Engine/Render/SharedPrimitives.h"

#include "Engine/Render/Mesh.h"
#include "Engine/Render/Primitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Engine;

namespace
{

struct SharedCase
{
    const char* name;
    std::function<std::shared_ptr<Mesh>()> shared;
    std::function<std::shared_ptr<Mesh>()> built;     // the same shape from Primitives
    std::function<std::shared_ptr<Mesh>()> neighbour; // one argument changed
};

const SharedCase CASES[] = {
    {"box",
     [] {
         return SharedPrimitives::Box({2, 3, 4});
     },
     [] {
         return Primitives::Box({2, 3, 4});
     },
     [] {
         return SharedPrimitives::Box({2, 3, 4.5f});
     }},
    {"sphere", [] { return SharedPrimitives::Sphere(0.7f, 1); }, [] { return Primitives::Sphere(0.7f, 1); },
     [] { return SharedPrimitives::Sphere(0.7f, 2); }},
    {"cylinder", [] { return SharedPrimitives::Cylinder(0.2f, 0.5f, 10); },
     [] { return Primitives::Cylinder(0.2f, 0.5f, 10); },
     [] { return SharedPrimitives::Cylinder(0.2f, 0.6f, 10); }},
    {"hull", [] { return SharedPrimitives::Hull(3.0f, 1.2f, 0.8f, 1.0f); },
     [] { return Primitives::Hull(3.0f, 1.2f, 0.8f, 1.0f); },
     [] { return SharedPrimitives::Hull(3.0f, 1.2f, 0.8f, 1.1f); }},
    {"saw", [] { return SharedPrimitives::SawBlade(0.28f, 14, 0.07f, 0.04f); },
     [] { return Primitives::SawBlade(0.28f, 14, 0.07f, 0.04f); },
     [] { return SharedPrimitives::SawBlade(0.28f, 12, 0.07f, 0.04f); }},
};

class SharedPrimitivesTest : public ::testing::TestWithParam<SharedCase>
{
};

// The same arguments give the same mesh, geometry as Primitives builds it; any other argument
// gives another mesh.
TEST_P(SharedPrimitivesTest, OneMeshPerShape)
{
    const SharedCase& c = GetParam();
    const std::shared_ptr<Mesh> first = c.shared();
    const std::shared_ptr<Mesh> second = c.shared();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_TRUE(first->IsValid());

    const std::shared_ptr<Mesh> built = c.built();
    EXPECT_EQ(first->Positions(), built->Positions());
    EXPECT_EQ(first->Indices(), built->Indices());

    // Read after the first shape exists, so what can still raise it is the neighbour: by one on
    // its first request, by none on its second.
    const size_t before = SharedPrimitives::Count();
    const std::shared_ptr<Mesh> other = c.neighbour();
    EXPECT_NE(other.get(), first.get());
    // A new pointer alone would not show that the changed argument reached the geometry.
    EXPECT_NE(other->Positions(), first->Positions());
    EXPECT_EQ(SharedPrimitives::Count(), before + 1);
    EXPECT_EQ(c.neighbour().get(), other.get());
    EXPECT_EQ(SharedPrimitives::Count(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SharedPrimitivesTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Different kinds with the same numbers are different shapes.
TEST(SharedPrimitives, KindsDoNotCollide)
{
    // The box's three numbers lead the hull's four, and the fourth is 0, so a zero-padded key
    // without the kind would match. Both temporaries live until the comparison is done, so an
    // address cannot be reused in between.
    EXPECT_NE(SharedPrimitives::Box({0.5f, 0.4f, 0.3f}).get(),
              SharedPrimitives::Hull(0.5f, 0.4f, 0.3f, 0.0f).get());
}

} // namespace
