/*
 * Checks the quads an image produces for plain colour, a sprite part and a sliced sprite, and that
 * the cached mesh keeps up with changes. PopulateMesh is called directly to inspect positions,
 * colours and texture coordinates, while Mesh goes through the cache. Positions are relative to
 * the pivot, which the fixture puts in the centre, so a 100 x 60 image runs from (-50, -30) to
 * (50, 30).
 */
#include "Engine/UI/Image.h"

#include "tests/Engine/UI/UiTestSupport.h"

using namespace Engine;

namespace
{

class ImageTest : public Testing::UiTest
{
protected:
    ImageTest()
    {
        Canvas& canvas = MakeCanvas();
        m_image = &MakeElement(canvas, {0, 0, 100, 60}).AddComponent<Image>();
        m_image->GetComponent<RectTransform>()->SetPivot({0.5f, 0.5f});
        m_texture = std::make_shared<CanvasTexture>(64, 32);
    }
    Image* m_image;
    std::shared_ptr<CanvasTexture> m_texture;
};

TEST_F(ImageTest, SolidAndSimpleImagesAreOneQuadAroundThePivot)
{
    m_image->SetColor({1, 0, 0, 0.5f});
    VertexHelper vh;
    m_image->PopulateMesh(vh);
    ASSERT_EQ(4, vh.VertexCount());
    EXPECT_EQ(Vector3(-50, -30, 0), vh.Vertices()[0].position);
    EXPECT_EQ(Vector3(50, 30, 0), vh.Vertices()[2].position);
    // An alpha of 0.5 is 127.5 on the byte scale and rounds up to 128.
    EXPECT_EQ((Color32{255, 0, 0, 128}), vh.Vertices()[0].color);
    EXPECT_EQ(nullptr, m_image->MainTexture());

    Sprite part = Sprite::FromTexture(m_texture);
    part.rect = {16, 8, 32, 16};
    m_image->SetSprite(part);
    m_image->PopulateMesh(vh);
    // Still four vertices although the helper already held a quad: filling it starts over instead
    // of appending.
    ASSERT_EQ(4, vh.VertexCount());
    // The part starts at 16 / 64 and 8 / 32, both 0.25, and ends at 48 / 64 and 24 / 32, both
    // 0.75.
    EXPECT_EQ(Vector4(0.25f, 0.25f, 0, 0), vh.Vertices()[0].uv0);
    EXPECT_EQ(Vector4(0.75f, 0.75f, 0, 0), vh.Vertices()[2].uv0);
    EXPECT_EQ(m_texture, m_image->MainTexture());
}

TEST_F(ImageTest, SlicedImageKeepsItsBorders)
{
    Sprite sprite = Sprite::FromTexture(m_texture);
    sprite.border = {8, 4, 16, 4}; // left, bottom, right, top
    m_image->SetSprite(sprite);
    m_image->SetType(ImageType::Sliced);
    VertexHelper vh;
    m_image->PopulateMesh(vh);
    // Three columns by three rows, with four vertices for each cell.
    ASSERT_EQ(9 * 4, vh.VertexCount());
    // Lower-left cell: border-sized, from the texture's corner.
    const auto& v = vh.Vertices();
    EXPECT_EQ(Vector3(-50, -30, 0), v[0].position);
    // Left border 8 and bottom border 4 from the corner: -50 + 8 = -42 and -30 + 4 = -26.
    EXPECT_EQ(Vector3(-42, -26, 0), v[2].position);
    EXPECT_EQ(Vector4(8.0f / 64, 4.0f / 32, 0, 0), v[2].uv0);
    // Upper-right cell ends at the rectangle's corner.
    EXPECT_EQ(Vector3(34, 26, 0), v[32].position);
    // The ninth cell begins at vertex 8 * 4 = 32. Its near corner is 50 - 16 = 34 and 30 - 4 = 26,
    // and two vertices on is the opposite corner.
    EXPECT_EQ(Vector3(50, 30, 0), v[34].position);

    // A rectangle thinner than its borders shrinks them in proportion.
    m_image->GetComponent<RectTransform>()->SetSizeDelta({12, 60});
    m_image->PopulateMesh(vh);
    // The borders 8 and 16 shrink to 4 and 8, which fill the width of 12, leaving two columns of
    // three cells.
    EXPECT_EQ(6 * 4, vh.VertexCount());                         // the middle column is gone
    EXPECT_FLOAT_EQ(-6.0f + 4.0f, vh.Vertices()[2].position.x); // left border 8 * 12 / 24
}

TEST_F(ImageTest, CachedMeshFollowsTheRectangle)
{
    const VertexHelper* mesh = &m_image->Mesh();
    EXPECT_EQ(Vector3(50, 30, 0), mesh->Vertices()[2].position);
    m_image->GetComponent<RectTransform>()->SetSizeDelta({200, 60});
    // The mesh is asked for again after each change, because that call is where a stale one gets
    // rebuilt.
    EXPECT_EQ(Vector3(100, 30, 0), m_image->Mesh().Vertices()[2].position);
    m_image->SetColor(Color::Black());
    EXPECT_EQ((Color32{0, 0, 0, 255}), m_image->Mesh().Vertices()[0].color);
}

} // namespace
