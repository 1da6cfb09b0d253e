// Rigid parts merged into one mesh keep their places, their lighting and their colours, and
// the parts that show the side are the only ones the renderer's material colours.
#include "Engine/Render/CombinedMesh.h"

#include "Engine/Render/Mesh.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/SharedPrimitives.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

using namespace Engine;

namespace
{

constexpr Color WOOD{0.55f, 0.36f, 0.2f, 1.0f};

Matrix4 Place(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    return glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(rotation) *
           glm::scale(Matrix4(1.0f), scale);
}

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what)
{
    EXPECT_LT(glm::length(actual - expected), 1e-5f)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

TEST(CombinedMeshTest, PartsKeepTheirPlacesLightingAndColours)
{
    const auto hull = Primitives::Hull(1.0f, 1.0f, 1.0f, 0.35f);
    const auto deck = Primitives::Box();
    // The deck stretched and tilted: its normals must follow the inverse transpose, not the
    // plain transform, or a stretched face would be lit as if it stood at another angle.
    const Matrix4 deckPlace =
        Place({0.0f, 0.6f, -0.2f}, EulerDegrees(0.0f, 0.0f, 30.0f), {0.7f, 0.06f, 1.1f});
    const std::array<MeshPart, 2> parts{
        {{hull, Place({0, 0, 0}, IdentityRotation, {1.1f, 0.5f, 2.0f}), Color::White(), true},
         {deck, deckPlace, WOOD, false}}};
    const auto merged = CombinedMesh::Combine(parts, "Ship");
    ASSERT_TRUE(merged->IsValid());
    EXPECT_EQ(merged->Name(), "Ship");
    const size_t hullVertices = hull->Positions().size();
    ASSERT_EQ(merged->Positions().size(), hullVertices + deck->Positions().size());
    ASSERT_EQ(merged->TriangleCount(), hull->TriangleCount() + deck->TriangleCount());
    ASSERT_EQ(merged->SubMeshes().size(), 1u);

    const glm::mat3 deckNormals = glm::transpose(glm::inverse(glm::mat3(deckPlace)));
    for (size_t v = 0; v < deck->Positions().size(); ++v)
    {
        const size_t m = hullVertices + v;
        const std::string what = "deck vertex " + std::to_string(v);
        ExpectNear(merged->Positions()[m], Vector3(deckPlace * Vector4(deck->Positions()[v], 1.0f)), what);
        ExpectNear(merged->Normals()[m], glm::normalize(deckNormals * deck->Normals()[v]), what + " normal");
        EXPECT_EQ(merged->Colors()[m], WOOD) << what;
        EXPECT_EQ(merged->Tints()[m], 0.0f) << what << ": keeps its wood whatever the side";
    }
    for (size_t v = 0; v < hullVertices; ++v)
    {
        EXPECT_EQ(merged->Colors()[v], Color::White()) << "hull vertex " << v;
        EXPECT_EQ(merged->Tints()[v], 1.0f) << "hull vertex " << v << ": shows the side";
    }
    // Every triangle of the deck still points the way its face points: indices moved with the
    // vertices, not onto the hull's.
    for (size_t i = static_cast<size_t>(hull->TriangleCount()) * 3; i < merged->Indices().size(); i += 3)
    {
        const auto& p = merged->Positions();
        const auto& idx = merged->Indices();
        const Vector3 face = glm::cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]);
        EXPECT_GT(glm::dot(face, merged->Normals()[idx[i]]), 0.0f) << "triangle " << i / 3;
    }
}

// A part resting on another loses the faces that point down in its own mesh (a box its bottom,
// a cylinder its lower cap) and the vertices only they use; nothing else.
TEST(CombinedMeshTest, APartRestingOnAnotherLeavesOutItsUnderside)
{
    const struct
    {
        const char* shape;
        std::shared_ptr<Mesh> mesh;
        int downFaces;    // triangles facing straight down
        int downVertices; // vertices only they use
    } cases[] = {{"box", Primitives::Box(), 2, 4}, {"cylinder", Primitives::Cylinder(1.0f, 1.0f, 10), 8, 10}};
    for (const auto& c : cases)
    {
        // Tilted in the merged mesh: the faces go by where they point in the part's own mesh.
        MeshPart part{c.mesh, Place({0, 1, 0}, EulerDegrees(0.0f, 0.0f, 30.0f), {1, 1, 1}), WOOD, false,
                      true};
        const auto merged = CombinedMesh::Combine(std::span(&part, 1));
        ASSERT_TRUE(merged->IsValid()) << c.shape;
        EXPECT_EQ(merged->TriangleCount(), c.mesh->TriangleCount() - c.downFaces) << c.shape;
        EXPECT_EQ(merged->Positions().size(),
                  c.mesh->Positions().size() - static_cast<size_t>(c.downVertices))
            << c.shape;
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        const Vector3 down = glm::normalize(normals * Vector3(0, -1, 0));
        for (const Vector3& n : merged->Normals())
            EXPECT_LT(glm::dot(n, down), 0.999f) << c.shape << ": a downward face is left";
        part.dropBottom = false;
        EXPECT_EQ(CombinedMesh::Combine(std::span(&part, 1))->TriangleCount(), c.mesh->TriangleCount())
            << c.shape;
    }
}

// A flat shaded part's faces share corners that carry one face's normal: merged into a smooth
// mesh they would blend, so it is refused, as a programmer's error.
TEST(CombinedMeshTest, AFlatShadedPartIsRefused)
{
    const MeshPart box{Primitives::Box(), Place({0, 0, 0}, IdentityRotation, {1, 1, 1}), WOOD, false};
    const MeshPart blade{Primitives::SawBlade(), Place({0, 1, 0}, IdentityRotation, {1, 1, 1}), WOOD, false};
    const MeshPart parts[] = {box, blade};
    EXPECT_THROW((void)CombinedMesh::Combine(parts), std::invalid_argument);
    EXPECT_NO_THROW((void)CombinedMesh::Combine(std::span(&box, 1)));
}

TEST(CombinedMeshTest, TheSameMakeSharesOneMeshAndAnyDifferenceMakesAnother)
{
    const auto box = SharedPrimitives::Box();
    const auto cylinder = SharedPrimitives::Cylinder(1.0f, 1.0f, 10);
    const MeshPart base{box, Place({0, 0, 0}, IdentityRotation, {0.3f, 0.14f, 0.3f}), Color::White(), true};
    const MeshPart rail{cylinder, Place({0, 0.1f, 0.2f}, IdentityRotation, {0.08f, 0.4f, 0.08f}), WOOD,
                        false};
    const std::array<MeshPart, 2> launcher{base, rail};
    const auto first = CombinedMesh::Shared(launcher, "Launcher");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CombinedMesh::Shared(launcher, "Launcher"), first);

    struct Case
    {
        const char* change;
        MeshPart part;
    };
    MeshPart moved = rail, recoloured = rail, tinted = rail, reshaped = rail, resting = rail;
    resting.dropBottom = true;
    moved.transform = Place({0, 0.1f, 0.25f}, IdentityRotation, {0.08f, 0.4f, 0.08f});
    recoloured.color = Color{0.5f, 0.5f, 0.5f, 1.0f};
    tinted.takesMaterialColor = true;
    reshaped.mesh = SharedPrimitives::Cylinder(1.0f, 1.0f, 6);
    const Case cases[] = {{"moved", moved},
                          {"recoloured", recoloured},
                          {"tinted", tinted},
                          {"reshaped", reshaped},
                          {"resting", resting}};
    for (const Case& c : cases)
    {
        const std::array<MeshPart, 2> other{base, c.part};
        const auto changed = CombinedMesh::Shared(other, "Launcher");
        ASSERT_NE(changed, nullptr) << c.change;
        EXPECT_NE(changed, first) << c.change;
        EXPECT_EQ(CombinedMesh::Shared(other, "Launcher"), changed) << c.change << ", asked again";
    }
    const std::array<MeshPart, 2> swapped{rail, base};
    EXPECT_NE(CombinedMesh::Shared(swapped, "Launcher"), first) << "the parts' order is the vertices' order";

    std::array<MeshPart, CombinedMesh::MAX_PARTS + 1> tooMany;
    tooMany.fill(base);
    EXPECT_EQ(CombinedMesh::Shared(tooMany), nullptr);
    EXPECT_EQ(CombinedMesh::Shared(std::span<const MeshPart>()), nullptr);
}

} // namespace
