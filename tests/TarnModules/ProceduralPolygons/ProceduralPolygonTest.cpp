/*
 * Covers the link between a polygon component and the static mesh cache behind it. Mesh() builds
 * or finds the cache entry for the polygon's present state and makes the polygon an owner;
 * CurrentKey() then names that entry, and State() and OwnerCount() show the effect. The tests
 * follow an entry through sharing, release, pooling and eviction, then look at what a polygon adds
 * to the shared mesh for itself, namely tint and pivot shift. The last ones cover corner lists
 * that cannot be drawn and the validation done by the setters.
 */
#include "TarnModules/ProceduralPolygons/ProceduralPolygon.h"

#include "tests/Engine/UI/UiTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace TarnModules::ProceduralPolygons;
using Engine::GameObject;

// Entry and pool counts are checked exactly, so the static cache is emptied on both sides of each
// test. The destructor body runs before the base fixture is torn down.
class ProceduralPolygonTest : public Testing::UiTest
{
protected:
    ProceduralPolygonTest() { MeshGenerator::ClearCache(); }
    ~ProceduralPolygonTest() override { MeshGenerator::ClearCache(); }

    ProceduralPolygon& MakePolygon(Engine::Rect rect, std::string name = "Polygon")
    {
        GameObject& object = MakeElement(m_canvas, rect, std::move(name));
        return object.AddComponent<ProceduralPolygon>();
    }

    Engine::Canvas& m_canvas = MakeCanvas();
};

TEST_F(ProceduralPolygonTest, IdenticalPolygonsShareOneEntryUntilTheLastIsDisabled)
{
    // Both polygons are 100 by 100 and differ only in place and name. Neither is part of the key,
    // so they end up as two owners of one entry.
    ProceduralPolygon& a = MakePolygon({0, 0, 100, 100}, "A");
    ProceduralPolygon& b = MakePolygon({200, 0, 100, 100}, "B");
    EXPECT_EQ(a.Mesh().VertexCount(), 16);
    EXPECT_EQ(b.Mesh().IndexCount(), 3 * 26);
    ASSERT_TRUE(a.CurrentKey());
    EXPECT_EQ(MeshGenerator::State().entries, 1u);
    EXPECT_EQ(MeshGenerator::OwnerCount(*a.CurrentKey()), 2u);

    // Taken as a copy, since a.CurrentKey() is empty once the polygon is disabled and the entry
    // must still be looked up.
    const MeshGenerator::Key key = *a.CurrentKey();
    a.SetEnabled(false);
    EXPECT_EQ(MeshGenerator::OwnerCount(key), 1u);
    EXPECT_FALSE(a.CurrentKey());
    // Deactivating the object releases the entry just as disabling the component does. This was
    // the last owner, so the entry leaves the cache and its buffers move to the pool.
    b.GetGameObject().SetActive(false);
    EXPECT_EQ(MeshGenerator::State().entries, 0u);
    EXPECT_EQ(MeshGenerator::State().pooled, 1u);

    // The pooled buffers serve the next new mesh.
    ProceduralPolygon& c = MakePolygon({0, 0, 50, 50}, "C");
    // The 50 by 50 polygon matches no entry and needs a new mesh; the pool count falling from 1 to
    // 0 shows where its buffers came from.
    EXPECT_GT(c.Mesh().VertexCount(), 0);
    EXPECT_EQ(MeshGenerator::State().pooled, 0u);
}

TEST_F(ProceduralPolygonTest, ChangingAPolygonMovesItToAnotherEntryAndReleasesTheOld)
{
    ProceduralPolygon& a = MakePolygon({0, 0, 100, 100}, "A");
    (void)a.Mesh();
    // A copy of the old key, because the next Mesh() call replaces the polygon's own.
    const MeshGenerator::Key before = *a.CurrentKey();
    a.SetBodySettings(BodySettings::Colored({1, 0, 0, 1}));
    (void)a.Mesh();
    // The old entry loses its only owner when the new one is claimed, so the total stays at 1
    // instead of growing with every change.
    EXPECT_EQ(MeshGenerator::OwnerCount(before), 0u);
    EXPECT_EQ(MeshGenerator::OwnerCount(*a.CurrentKey()), 1u);
    EXPECT_EQ(MeshGenerator::State().entries, 1u);
    EXPECT_EQ(a.Mesh().Vertices()[0].color, Engine::Color32::From({1, 0, 0, 1}));
}

TEST_F(ProceduralPolygonTest, AFullCacheEvictsTheLeastOwnedOldestEntry)
{
    // Entry 0 has two owners and is the oldest; entry 1 is the oldest with one owner.
    std::vector<ProceduralPolygon*> polygons;
    // Widths 10 to 30 give 21 different keys, which fills the cache. The twin has the width of P0
    // and so becomes a second owner instead of a new entry. A frame runs after each round so that
    // the entries differ in age.
    for (int i = 0; i < 21; ++i)
    {
        polygons.push_back(&MakePolygon({0, 0, 10.0f + i, 10}, "P" + std::to_string(i)));
        (void)polygons.back()->Mesh();
        if (i == 0)
            (void)MakePolygon({50, 0, 10, 10}, "Twin").Mesh();
        RunFrames(1);
    }
    ASSERT_EQ(MeshGenerator::State().entries, 21u);
    ASSERT_EQ(MeshGenerator::OwnerCount(*polygons[0]->CurrentKey()), 2u);

    // Width 99 matches nothing, so one entry has to go. Entry 0 is older but has two owners; among
    // those with one owner, entry 1 (width 11) is the oldest and is dropped, while entry 2 stays.
    ProceduralPolygon& extra = MakePolygon({0, 0, 99, 10}, "Extra");
    (void)extra.Mesh();
    EXPECT_EQ(MeshGenerator::State().entries, 21u);
    EXPECT_EQ(MeshGenerator::OwnerCount(*polygons[0]->CurrentKey()), 2u);
    // The evicted polygon still holds its key, though no entry answers to it any more; the owner
    // count for such a key is 0.
    EXPECT_EQ(MeshGenerator::OwnerCount(*polygons[1]->CurrentKey()), 0u);
    EXPECT_EQ(MeshGenerator::OwnerCount(*polygons[2]->CurrentKey()), 1u);
    EXPECT_EQ(MeshGenerator::State().pooled, 0u); // evicted data is dropped, not pooled

    // The evicted polygon keeps drawing: asked again, it gets a fresh entry.
    polygons[1]->SetVerticesDirty();
    // Marking the vertices dirty is what makes Mesh() ask the cache again and claim an entry.
    EXPECT_EQ(polygons[1]->Mesh().VertexCount(), 16);
    EXPECT_EQ(MeshGenerator::OwnerCount(*polygons[1]->CurrentKey()), 1u);
}

TEST_F(ProceduralPolygonTest, TheGraphicsColourTintsTheBodyButNotTheStroke)
{
    ProceduralPolygon& p = MakePolygon({0, 0, 100, 100});
    p.SetBodySettings(BodySettings::Colored({1, 1, 0.5f, 1}));
    // The tint multiplies the body colour channel by channel: (1, 1, 0.5, 1) times (0.5, 1, 1,
    // 0.5) gives (0.5, 1, 0.5, 0.5). The stroke stays opaque black even though the tint has alpha
    // 0.5.
    p.SetColor({0.5f, 1, 1, 0.5f});
    const Engine::VertexHelper& mesh = p.Mesh();
    ASSERT_EQ(mesh.VertexCount(), 16);
    EXPECT_EQ(mesh.Vertices()[0].color, Engine::Color32::From({0.5f, 1, 0.5f, 0.5f})); // body ring
    EXPECT_EQ(mesh.Vertices()[4].color, Engine::Color32::From(Color::Black()));        // stroke ring
    // White multiplies by one, so the plain body colour returns. A tint applied on top of the
    // earlier tinted result would have stayed darker.
    p.SetColor(Color::White());
    EXPECT_EQ(p.Mesh().Vertices()[0].color, Engine::Color32::From({1, 1, 0.5f, 1}));
}

TEST_F(ProceduralPolygonTest, APivotOffCentreShiftsOnlyThatPolygonsStream)
{
    ProceduralPolygon& shifted = MakePolygon({0, 0, 100, 50}, "Shifted");
    // With the pivot in the lower left corner, the centre of a 100 by 50 rectangle lies 50 to the
    // right and 25 up, and that is the shift expected of every vertex below.
    shifted.GetComponent<Engine::RectTransform>()->SetPivot({0, 0});
    ProceduralPolygon& centred = MakePolygon({200, 0, 100, 50}, "Centred");
    centred.GetComponent<Engine::RectTransform>()->SetPivot({0.5f, 0.5f});
    const Engine::VertexHelper& a = shifted.Mesh();
    const Engine::VertexHelper& b = centred.Mesh();
    // The pivot is not part of the key. Each polygon applies its own shift to its own vertices;
    // shifting the shared mesh would move the other polygon too.
    ASSERT_EQ(MeshGenerator::State().entries, 1u); // one shared mesh
    ASSERT_EQ(a.VertexCount(), b.VertexCount());
    for (int i = 0; i < a.VertexCount(); ++i)
    {
        EXPECT_FLOAT_EQ(a.Vertices()[i].position.x, b.Vertices()[i].position.x + 50.0f);
        EXPECT_FLOAT_EQ(a.Vertices()[i].position.y, b.Vertices()[i].position.y + 25.0f);
    }
    // The body's first vertex: the lower right corner, 3 units in, relative to the centre.
    EXPECT_NEAR(b.Vertices()[0].position.x, 47.0f, 1e-4f);
    EXPECT_NEAR(b.Vertices()[0].position.y, -22.0f, 1e-4f);
}

TEST_F(ProceduralPolygonTest, BadCornerListsAreLoggedOnceAndDrawNothing)
{
    std::vector<ShapeGenerator::Corner> reversed = ProceduralPolygon::defaultCorners();
    std::reverse(reversed.begin(), reversed.end());
    std::vector<ShapeGenerator::Corner> concave = ProceduralPolygon::defaultCorners();
    // Anchored to the middle of the top edge and moved down by 40, the extra corner lies at (0,
    // 10) in a 100 by 100 square, which dents the edge between the two upper corners.
    concave.insert(concave.begin() + 2,
                   ShapeGenerator::Corner::Create({0, -40}, {0.5f, 1}, 0, false, Color::White()));
    std::vector<ShapeGenerator::Corner> notANumber = ProceduralPolygon::defaultCorners();
    notANumber[0].anchor.y = std::numeric_limits<float>::quiet_NaN();
    // Wrong order and NaN are logged as errors, while a concave and an empty list share one
    // warning.
    const struct
    {
        const char* name;
        std::vector<ShapeGenerator::Corner> corners;
        Engine::LogLevel level;
        const char* message;
    } cases[] = {
        {"counter-clockwise", reversed, Engine::LogLevel::Error,
         "Incorrect vertices ordering in convex polygon"},
        {"concave", concave, Engine::LogLevel::Warning, "convex polygon of three or more corners"},
        {"empty", {}, Engine::LogLevel::Warning, "convex polygon of three or more corners"},
        {"not a number", notANumber, Engine::LogLevel::Error, "not a finite number"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        ProceduralPolygon& good = MakePolygon({0, 0, 100, 100}, c.name);
        // A good mesh is built first, so the zero counts that follow come from the new corners and
        // not from a polygon that never drew.
        ASSERT_EQ(good.Mesh().VertexCount(), 16);
        good.SetCorners(c.corners);
        EXPECT_EQ(good.Mesh().VertexCount(), 0);
        EXPECT_EQ(good.Mesh().IndexCount(), 0);
        // Mesh() has been called twice by now, yet the message stands in the log once.
        ASSERT_EQ(m_log.Count(c.level), 1);
        EXPECT_TRUE(m_log.Contains(c.message));
        EXPECT_TRUE(m_log.Contains(std::string("Polygon \"") + c.name + "\""));
        good.SetVerticesDirty(); // asked again with the same corners: not logged again
        (void)good.Mesh();
        EXPECT_EQ(m_log.Lines().size(), 1u);
        good.SetCorners(ProceduralPolygon::defaultCorners());
        EXPECT_EQ(good.Mesh().VertexCount(), 16); // mended, it draws again
        // Releases this case's entry before the next polygon of the same size is made.
        good.GetGameObject().SetActive(false);
    }
}

TEST_F(ProceduralPolygonTest, SettersStoreValidatedCopiesAndDefaultsMatch)
{
    ProceduralPolygon& p = MakePolygon({0, 0, 10, 10});
    EXPECT_FALSE(p.RaycastTarget());
    EXPECT_EQ(p.GetShadowSettings(), ShadowSettings::DefaultValues());
    EXPECT_EQ(p.GetStrokeSettings(), StrokeSettings::DefaultValues());
    EXPECT_EQ(p.corners().size(), 4u);
    EXPECT_EQ(p.MainTexture(), nullptr);

    // The record is passed with its negative widths; the setter corrects the copy it stores, so
    // callers need not validate first.
    ShadowSettings shadow = ShadowSettings::Custom(-2, 1, 0, Color::Black(), {-1, OutlinePosition::Outside});
    p.SetShadowSettings(shadow);
    EXPECT_EQ(p.GetShadowSettings().width(), 0.0f);
    EXPECT_EQ(p.GetShadowSettings().antialiasingWidth(), 0.0f);
    p.SetVerticesSettings(VerticesSettings::Custom(5, 0));
    EXPECT_EQ(p.GetVerticesSettings().maxVerticesInRound(), 1);
    (void)p.Mesh();
    // Mesh() clears the dirty flag. This check makes sure that the flag seen below was raised by
    // the stroke setter.
    EXPECT_FALSE(p.VerticesDirty());
    p.SetStrokeSettings(StrokeSettings::WithoutStroke());
    EXPECT_TRUE(p.VerticesDirty());
}

} // namespace
