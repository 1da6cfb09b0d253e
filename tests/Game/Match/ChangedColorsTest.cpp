/*
 * Recolours material slots by side and reads the result back through the renderers. The fixture
 * builds a Bot-owned root whose renderer uses m_side, plus a child with two slots of which just
 * the second uses m_side, and registers one change keyed on that material. The tests then call the
 * Show functions and compare slot colours. The first such call prepares the material copies, so
 * renderers and changes have to be in place before it.
 */
#include "Game/Match/ChangedColors.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Primitives.h"
#include "Game/Match/PlayerId.h"
#include "tests/Support/TestWorld.h"

#include <memory>

using namespace Engine;
using Game::ChangedColors;
using Game::PlayerId;

namespace
{

constexpr Color kPlayer{0, 0, 1, 1};
constexpr Color kEnemy{1, 0, 0, 1};
constexpr Color kNeutral{0.5f, 0.5f, 0.5f, 1};

class ChangedColorsTest : public Testing::WorldTest
{
protected:
    ChangedColorsTest()
        : m_side(std::make_shared<Material>(ShaderKind::Lit, Color::White(), "Side")),
          m_other(std::make_shared<Material>(ShaderKind::Lit, Color::White(), "Other"))
    {
        m_root = &GameObject::Create("Ship");
        m_playerId = &m_root->AddComponent<PlayerId>(PlayerId::Bot);
        m_hull = &m_root->AddComponent<MeshRenderer>(Primitives::Box(), m_side);
        GameObject& child = GameObject::Create("Sail", &m_root->GetTransform());
        m_twoSlots = &child.AddComponent<MeshRenderer>(Primitives::Box(), m_other);
        // The match sits in slot 1 behind a non-matching slot 0, which lets the tests tell
        // recolouring by slot from recolouring a whole renderer.
        m_twoSlots->SetSharedMaterials({m_other, m_side});
        m_colors = &m_root->AddComponent<ChangedColors>();
        m_colors->changes.push_back({m_side, kPlayer, kEnemy, kNeutral});
    }
    std::shared_ptr<Material> m_side;
    std::shared_ptr<Material> m_other;
    GameObject* m_root;
    PlayerId* m_playerId;
    MeshRenderer* m_hull;
    MeshRenderer* m_twoSlots;
    ChangedColors* m_colors;
};

TEST(ChangedColorsChange, ColorByPlayerId)
{
    // The lookup depends on the id alone, so the change needs no material here.
    const ChangedColors::Change change{nullptr, kPlayer, kEnemy, kNeutral};
    EXPECT_EQ(change.GetColorByPlayerId(PlayerId::LocalPlayer), kPlayer);
    EXPECT_EQ(change.GetColorByPlayerId(PlayerId::Bot), kEnemy);
    EXPECT_EQ(change.GetColorByPlayerId(PlayerId::Neutral), kNeutral);
    // 7 is none of the three ids above; such an id falls back to the neutral colour.
    EXPECT_EQ(change.GetColorByPlayerId(7), kNeutral);
}

TEST_F(ChangedColorsTest, ColoursOnlyTheMatchingSlotsOnOwnCopies)
{
    m_colors->ShowPlayerColor();
    // One slot on the hull plus slot 1 of the child gives 2; the child's slot 0 uses m_other and
    // gets no copy.
    EXPECT_EQ(m_colors->ChangedMaterialCount(), 2u);
    EXPECT_EQ(m_hull->SharedMaterial(0)->GetColor(), kEnemy);
    EXPECT_EQ(m_twoSlots->SharedMaterial(1)->GetColor(), kEnemy);
    EXPECT_FALSE(m_twoSlots->HasOwnMaterial(0));
    EXPECT_EQ(m_twoSlots->SharedMaterial(0)->GetColor(), Color::White());
    EXPECT_EQ(m_side->GetColor(), Color::White()); // the shared original is untouched
}

TEST_F(ChangedColorsTest, FollowsTheSideAndExplicitColours)
{
    m_colors->ShowNeutralColor();
    EXPECT_EQ(m_hull->SharedMaterial(0)->GetColor(), kNeutral);
    // The id changes after the copies were made, so this shows that the side is read at each call
    // and not stored during preparation.
    m_playerId->Id = PlayerId::LocalPlayer;
    m_colors->ShowPlayerColor();
    EXPECT_EQ(m_hull->SharedMaterial(0)->GetColor(), kPlayer);
    const Color gold{1, 0.8f, 0, 1};
    m_colors->ShowColor(gold);
    EXPECT_EQ(m_hull->SharedMaterial(0)->GetColor(), gold);
    EXPECT_EQ(m_twoSlots->SharedMaterial(1)->GetColor(), gold);
}

TEST_F(ChangedColorsTest, LaterMatchingChangeWinsAndPreparationHappensOnce)
{
    // Both changes match m_side. For the Bot the first gives kEnemy and this one black, so black
    // on the hull means the later entry overrode the earlier.
    m_colors->changes.push_back({m_side, kNeutral, Color::Black(), kNeutral});
    m_colors->ShowPlayerColor();
    EXPECT_EQ(m_hull->SharedMaterial(0)->GetColor(), Color::Black());
    // A renderer added after the first change is not prepared any more.
    auto& late = GameObject::Create("Late", &m_root->GetTransform())
                     .AddComponent<MeshRenderer>(Primitives::Box(), m_side);
    m_colors->ShowNeutralColor();
    EXPECT_EQ(m_colors->ChangedMaterialCount(), 2u);
    EXPECT_EQ(late.SharedMaterial(0)->GetColor(), Color::White());
}

TEST_F(ChangedColorsTest, DestroyedRendererIsSkipped)
{
    m_colors->ShowPlayerColor();
    // m_twoSlots dangles from here on and must not be read; the next call has to pass over its
    // slot and still reach the hull.
    DestroyImmediate(m_twoSlots->GetGameObject());
    m_colors->ShowNeutralColor();
    EXPECT_EQ(m_hull->SharedMaterial(0)->GetColor(), kNeutral);
}

} // namespace
