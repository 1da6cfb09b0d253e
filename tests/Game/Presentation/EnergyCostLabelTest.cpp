/*
 * Checks that a cost label copies its source's text into a UI text within a frame, that the sprite
 * tag in it is laid out as a picture, and that the picture has a visible shape. The first test
 * wires source, text and label by hand; the second reads the sign's pixels directly.
 */
#include "Game/Presentation/EnergyCostLabel.h"

#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Game/Match/Ship.h"
#include "tests/Game/Presentation/PresentationFixture.h"

#include <algorithm>

using namespace Game;

namespace
{

class EnergyCostLabelTest : public Testing::PresentationTest
{
};

TEST_F(EnergyCostLabelTest, FollowsTheShipsCostAndDrawsTheSignAsASprite)
{
    Engine::GameObject& holder = Engine::GameObject::Create("EnergyCost");
    auto& source = holder.AddComponent<EnergyCostText>();
    holder.AddComponent<Engine::RectTransform>().SetSizeDelta({80.0f, 30.0f});
    auto& text = holder.AddComponent<Engine::Text>();
    // The tag's number is an index into this list, so <sprite=0> draws the energy sign.
    text.SetSprites({EnergyCostLabel::EnergySign()});
    auto& label = holder.AddComponent<EnergyCostLabel>();
    label.source = &source;
    label.text = &text;

    source.text = "<sprite=0>3";
    RunFrames(1);
    EXPECT_EQ(text.GetText(), "<sprite=0>3");
    const Engine::TextLayout layout = text.Layout();
    const auto sprites = std::count_if(layout.items.begin(), layout.items.end(),
                                       [](const Engine::TextItem& item) { return item.spriteIndex == 0; });
    EXPECT_EQ(sprites, 1) << "the tag is the energy sign, not text";

    // A second value shows that the label keeps following its source after the first copy.
    source.text = "<sprite=0>12";
    RunFrames(1);
    EXPECT_EQ(text.GetText(), "<sprite=0>12");
}

TEST_F(EnergyCostLabelTest, TheSignHasABoltAndTransparentCorners)
{
    const Engine::Sprite& sign = EnergyCostLabel::EnergySign();
    ASSERT_TRUE(sign.texture);
    const auto& texture = *sign.texture;
    int opaque = 0;
    for (int y = 0; y < texture.Height(); ++y)
        for (int x = 0; x < texture.Width(); ++x)
            opaque += (texture.GetPixel(x, y) & 0xFFu) != 0 ? 1 : 0;
    EXPECT_GT(opaque, texture.Width() * texture.Height() / 5);
    EXPECT_EQ(texture.GetPixel(texture.Width() - 1, 0) & 0xFFu, 0u);
    EXPECT_EQ(texture.GetPixel(0, texture.Height() - 1) & 0xFFu, 0u);
}

} // namespace
