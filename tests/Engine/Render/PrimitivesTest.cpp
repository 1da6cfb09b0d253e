/*
 * Checks the generated shapes and the Mesh rules they rely on. A table of shapes runs through two
 * parameterized tests, one comparing winding with normals and one measuring the enclosed volume
 * through SignedVolume; the hull, the grid and the blade then get tests of their own. The Mesh
 * tests set good and bad data and ask IsValid for the verdict, and they check that new indices
 * discard the clusters and face variants derived from the old ones.
 */
#include "Engine/Render/Primitives.h"

#include "Engine/Render/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

using namespace Engine;

namespace
{

// One row of the shape table. The mesh is built by a function, so each test makes a fresh one when
// it runs and not while the table is being initialised.
struct PrimitiveCase
{
    const char* name;
    std::function<std::shared_ptr<Mesh>()> build;
    bool closed;      // encloses a volume
    double volume;    // expected enclosed volume when closed (by the shape's formula)
    double tolerance; // relative
};

const double PI = 3.14159265358979;

// Volume 0: no closed formula; the hull's own test bounds its volume.
const PrimitiveCase CASES[] = {
    {"box",
     [] {
         return Primitives::Box({2, 3, 4});
     },
     true, 24.0, 1e-5},
    {"sphere", [] { return Primitives::Sphere(1.5f, 3); }, true, 4.0 / 3.0 * PI * 1.5 * 1.5 * 1.5, 0.02},
    {"cylinder", [] { return Primitives::Cylinder(0.5f, 2.0f, 64); }, true, PI * 0.25 * 2.0, 0.01},
    {"hull", [] { return Primitives::Hull(3.0f, 1.2f, 0.8f, 1.0f); }, true, 0.0, 0.0},
    {"saw", [] { return Primitives::SawBlade(0.5f, 12, 0.1f, 0.05f); }, true, 0.0, 0.0},
    {"grid", [] { return Primitives::PlaneGrid(10, 6, 5, 3); }, false, 0.0, 0.0},
    {"tiledgrid", [] { return Primitives::PlaneGrid(10, 6, 5, 3, 2); }, false, 0.0, 0.0},
};

// Signed volume by the divergence theorem: positive only when every face winds outwards.
double SignedVolume(const Mesh& mesh)
{
    // Each triangle forms a tetrahedron with the origin, of signed volume dot(a, cross(b, c)) / 6.
    // For a closed mesh the parts outside the shape cancel, wherever the origin lies. The sum is
    // kept in double so that many small terms do not lose precision.
    double volume = 0.0;
    const auto& p = mesh.Positions();
    const auto& i = mesh.Indices();
    for (size_t t = 0; t + 2 < i.size(); t += 3)
        volume +=
            glm::dot(glm::dvec3(p[i[t]]), glm::cross(glm::dvec3(p[i[t + 1]]), glm::dvec3(p[i[t + 2]]))) / 6.0;
    return volume;
}

class PrimitivesTest : public ::testing::TestWithParam<PrimitiveCase>
{
};

TEST_P(PrimitivesTest, IsValidWithUnitNormalsThatAgreeWithTheWinding)
{
    const auto mesh = GetParam().build();
    std::string error;
    // Asserted, not expected: the loops below index the arrays without checks, so they must not
    // run on a mesh with bad indices.
    ASSERT_TRUE(mesh->IsValid(&error)) << error;
    ASSERT_GT(mesh->TriangleCount(), 0);
    const auto& p = mesh->Positions();
    const auto& n = mesh->Normals();
    const auto& idx = mesh->Indices();
    for (const Vector3& normal : n)
        EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
    {
        const Vector3 face = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        // A triangle without area has no direction to compare, so it is passed over.
        if (glm::length(face) < 1e-9f)
            continue;
        // The three corner normals are summed because on a smooth shape each leans away from the
        // face; together they must still point to the side the winding faces.
        const Vector3 vertexNormals = n[idx[t]] + n[idx[t + 1]] + n[idx[t + 2]];
        EXPECT_GT(glm::dot(face, vertexNormals), 0.0f)
            << "triangle " << t / 3 << " winds against its normals";
    }
}

TEST_P(PrimitivesTest, ClosedShapesEncloseTheirVolumeWindingOutwards)
{
    const PrimitiveCase& c = GetParam();
    const double volume = SignedVolume(*c.build());
    if (!c.closed)
    {
        // The grid lies in the plane y = 0, which holds the origin, so each of its tetrahedra is
        // flat and adds nothing.
        EXPECT_NEAR(volume, 0.0, 1e-9) << "a flat open shape encloses nothing";
        return;
    }
    EXPECT_GT(volume, 0.0);
    if (c.volume > 0.0)
    {
        // The tolerance is relative: 1e-5 of the box's 24 is 0.00024. Round shapes need more
        // because flat facets cut inside the curve; a regular 64-sided prism inscribed in a
        // cylinder falls about 0.16 % short, well within its 1 %.
        EXPECT_NEAR(volume, c.volume, c.volume * c.tolerance);
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, PrimitivesTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HullTest, PointsItsBowAlongForwardAndSitsBetweenKeelAndDeckBoxes)
{
    const auto hull = Primitives::Hull(3.0f, 1.2f, 0.8f, 1.0f);
    const Bounds b = hull->GetBounds();
    EXPECT_NEAR(b.max.z, 1.5f, 1e-5f);
    EXPECT_NEAR(b.min.z, -1.5f, 1e-5f);
    EXPECT_NEAR(b.Size().x, 1.2f, 1e-5f);
    // Only the bow point reaches the far end: the hull narrows to it.
    for (const Vector3& p : hull->Positions())
        if (p.z > 1.49f)
        {
            EXPECT_NEAR(p.x, 0.0f, 1e-5f);
        }
    const double volume = SignedVolume(*hull);
    // The volume has to lie between 1.152 and 2.88; the table gives the hull no volume and only
    // asks that it be positive.
    EXPECT_LT(volume, 3.0 * 1.2 * 0.8);       // less than the deck's box
    EXPECT_GT(volume, 2.0 * 1.2 * 0.6 * 0.8); // more than the keel's box without the bow
}

TEST(PlaneGridTest, SpansItsSizeFacingUpAtSeaLevel)
{
    const auto grid = Primitives::PlaneGrid(10, 6, 5, 3);
    // 5 by 3 cells need one more vertex than cells each way, 6 * 4 = 24, and two triangles per
    // cell, 30.
    EXPECT_EQ(grid->Positions().size(), 6u * 4u);
    EXPECT_EQ(grid->TriangleCount(), 5 * 3 * 2);
    EXPECT_EQ(grid->GetBounds().min, Vector3(-5, 0, -3));
    EXPECT_EQ(grid->GetBounds().max, Vector3(5, 0, 3));
    for (const Vector3& n : grid->Normals())
        EXPECT_EQ(n, Vectors::Up);
}

// In tiles the grid keeps its vertices and its triangles (in another order); each tile is a
// cluster holding its cells' triangles inside its box, and the clusters cover the indices.
TEST(PlaneGridTest, TilesHoldTheSameTrianglesInBoxesOfTheirCells)
{
    struct Case
    {
        int cellsX, cellsZ, tile, tiles;
    };
    // The tile count rounds up each way: 5 by 3 cells in tiles of 2 make 3 * 2 = 6, the last
    // column and row being narrower; 4 by 4 in tiles of 4 make a single one.
    for (const Case c : {Case{5, 3, 2, 6}, Case{4, 4, 4, 1}, Case{7, 5, 3, 6}, Case{3, 2, 1, 6}})
    {
        SCOPED_TRACE(testing::Message() << c.cellsX << " by " << c.cellsZ << " in tiles of " << c.tile);
        const auto whole = Primitives::PlaneGrid(14, 10, c.cellsX, c.cellsZ);
        const auto tiled = Primitives::PlaneGrid(14, 10, c.cellsX, c.cellsZ, c.tile);
        EXPECT_TRUE(whole->Clusters().empty());
        EXPECT_TRUE(tiled->IsValid());
        EXPECT_EQ(tiled->Positions(), whole->Positions());
        EXPECT_EQ(tiled->UVs(), whole->UVs());
        // Sorts the triangles so that their order does not matter. The corners inside a triangle
        // are not sorted, so its winding and its first corner must match as well.
        const auto triangles = [](const Mesh& mesh)
        {
            std::vector<std::array<uint32_t, 3>> list;
            for (size_t i = 0; i < mesh.Indices().size(); i += 3)
                list.push_back({mesh.Indices()[i], mesh.Indices()[i + 1], mesh.Indices()[i + 2]});
            std::sort(list.begin(), list.end());
            return list;
        };
        EXPECT_EQ(triangles(*tiled), triangles(*whole));
        ASSERT_EQ(tiled->Clusters().size(), static_cast<size_t>(c.tiles));
        // Where the next cluster has to start. Each must begin where the one before ended and the
        // last must end with the indices, so there are no gaps and no overlaps.
        uint32_t next = 0;
        const float cellX = 14.0f / static_cast<float>(c.cellsX),
                    cellZ = 10.0f / static_cast<float>(c.cellsZ);
        for (const MeshCluster& cluster : tiled->Clusters())
        {
            EXPECT_EQ(cluster.indexStart, next);
            next += cluster.indexCount;
            const Vector3 size = cluster.bounds.Size();
            // At most, not exactly: with 5 cells over 14 units a full tile is 2 * 2.8 = 5.6 wide,
            // while the one at the edge is a single cell of 2.8.
            EXPECT_LE(size.x, c.tile * cellX + 1e-4f);
            EXPECT_LE(size.z, c.tile * cellZ + 1e-4f);
            for (uint32_t i = cluster.indexStart; i < cluster.indexStart + cluster.indexCount; ++i)
            {
                const Vector3 p = tiled->Positions()[tiled->Indices()[i]];
                EXPECT_TRUE(p.x >= cluster.bounds.min.x && p.x <= cluster.bounds.max.x &&
                            p.z >= cluster.bounds.min.z && p.z <= cluster.bounds.max.z)
                    << "vertex " << tiled->Indices()[i] << " outside its tile";
            }
        }
        EXPECT_EQ(next, tiled->Indices().size());
    }
}

TEST(MeshTest, ClustersMustCoverTheFirstSubMeshInOrder)
{
    Mesh mesh;
    mesh.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    mesh.SetIndices({0, 2, 1, 1, 2, 3});
    const Bounds box{{0, 0, 0}, {1, 0, 1}};
    struct Case
    {
        std::vector<MeshCluster> clusters;
        bool valid;
    };
    const Case cases[] = {
        {{{0, 3, box}, {3, 3, box}}, true},
        {{{0, 6, box}}, true},
        {{{0, 3, box}}, false},              // the second triangle in none
        {{{0, 3, box}, {0, 3, box}}, false}, // the first twice
        {{{3, 3, box}, {0, 3, box}}, false}, // out of order
        {{{0, 2, box}, {2, 4, box}}, false}, // not whole triangles
    };
    for (const Case& c : cases)
    {
        // A bad list is accepted here without an exception; it is IsValid that reports it.
        mesh.SetClusters(c.clusters);
        std::string error;
        EXPECT_EQ(mesh.IsValid(&error), c.valid) << c.clusters.size() << " clusters: " << error;
    }
    // A run over the first triangle alone was found invalid above, so the mesh being valid at the
    // end shows that SetIndices dropped it, even though the indices are the same as before.
    mesh.SetClusters({{0, 3, box}});
    mesh.SetIndices({0, 2, 1, 1, 2, 3}); // new indices: the old runs no longer apply
    EXPECT_TRUE(mesh.Clusters().empty());
    EXPECT_TRUE(mesh.IsValid());
}

// A saw blade is two-faced: its variants hold every triangle but those of one face each (the
// top's around its top centre, the bottom's around its bottom one), on the same vertices, and
// the marked triangle lies in the top face, wound as its triangles. An edit drops them.
TEST(MeshTest, ABladesFaceVariantsLeaveOutOneFaceEach)
{
    // At thickness 0 both faces lie in one plane, so height cannot tell them apart and only their
    // normals and winding can.
    for (const float thickness : {0.05f, 0.0f})
    {
        SCOPED_TRACE(thickness);
        const auto blade = Primitives::SawBlade(0.5f, 12, 0.1f, thickness);
        const MeshFaces* faces = blade->Faces();
        ASSERT_TRUE(faces);
        const int faceTriangles = 2 * 12;
        // Counts the triangles whose first corner is a face's centre: its normal points exactly up
        // or down and its x is exactly 0. This relies on the face's triangles starting at the
        // centre.
        const auto facing = [&](const Mesh& mesh, float up)
        {
            int n = 0;
            for (size_t t = 0; t < mesh.Indices().size(); t += 3)
                n += mesh.Normals()[mesh.Indices()[t]].y == up &&
                     mesh.Positions()[mesh.Indices()[t]].x == 0.0f;
            return n;
        };
        EXPECT_EQ(facing(*blade, 1.0f), faceTriangles);
        EXPECT_EQ(facing(*blade, -1.0f), faceTriangles);
        // Leaving out the first face keeps the bottom one (normal -1), leaving out the second
        // keeps the top. The variants have no variants of their own.
        for (const auto& [variant, keptUp] :
             {std::pair{faces->withoutFirst, -1.0f}, {faces->withoutSecond, 1.0f}})
        {
            EXPECT_EQ(variant->TriangleCount(), blade->TriangleCount() - faceTriangles);
            EXPECT_EQ(facing(*variant, keptUp), faceTriangles);
            EXPECT_EQ(variant->Positions(), blade->Positions());
            EXPECT_EQ(variant->Normals(), blade->Normals());
            EXPECT_TRUE(variant->FlatShaded());
            EXPECT_FALSE(variant->Faces());
        }
        // The marked triangle turns as the top's triangles turn: the same way about +y.
        const Vector3* f = faces->firstFace;
        // The cross product gives the side the marked triangle faces; a positive dot product with
        // a top triangle's own means that both wind the same way.
        const Vector3 turn = glm::cross(f[1] - f[0], f[2] - f[0]);
        const auto& p = blade->Positions();
        const auto& i = blade->Indices();
        for (size_t t = 0; t < i.size(); t += 3)
            if (blade->Normals()[i[t]].y == 1.0f && p[i[t]].x == 0.0f)
            {
                EXPECT_GT(glm::dot(glm::cross(p[i[t + 1]] - p[i[t]], p[i[t + 2]] - p[i[t]]), turn), 0.0f);
                EXPECT_EQ(f[0].y, p[i[t]].y) << "in the top face's plane";
            }
    }
    const auto blade = Primitives::SawBlade();
    // Setting the very same indices counts as an edit as well.
    blade->SetIndices(blade->Indices());
    EXPECT_FALSE(blade->Faces()) << "an edit drops the variants";
    Mesh mesh;
    EXPECT_THROW(mesh.SetFaces({}), std::invalid_argument);
}

TEST(MeshTest, ReportsBadDataAndCountsEdits)
{
    Mesh mesh;
    mesh.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    // The order 0, 2, 1 makes the triangle face +y: (0,0,1) cross (1,0,0) is (0,1,0). With 0, 1, 2
    // the recalculated normal would point down.
    mesh.SetIndices({0, 2, 1});
    mesh.RecalculateNormals();
    EXPECT_TRUE(mesh.IsValid());
    EXPECT_EQ(mesh.Normals()[0], Vectors::Up);
    const uint64_t version = mesh.Version();
    // Three vertices allow indices 0 to 2, so 3 is one too many; the setter takes it and still
    // raises the version.
    mesh.SetIndices({0, 2, 3});
    EXPECT_GT(mesh.Version(), version);
    std::string error;
    EXPECT_FALSE(mesh.IsValid(&error));
    EXPECT_EQ(error, "index out of range");
    mesh.SetIndices({0, 2});
    EXPECT_FALSE(mesh.IsValid(&error));
    // Good indices go back in first, so that the failure that follows can only come from having
    // one colour for three vertices.
    mesh.SetIndices({0, 2, 1});
    mesh.SetColors({Color::White()});
    EXPECT_FALSE(mesh.IsValid(&error));
    EXPECT_EQ(error, "vertex arrays differ in length");
}

} // namespace
