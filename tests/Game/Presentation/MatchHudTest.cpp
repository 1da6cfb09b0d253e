// The energy panel, health bars, floating numbers and messages, and the invisibility switch.
#include "Engine/Animation/Animator.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Game/Match/Health.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/Passive.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/SimulationConfig.h"
#include "Game/Presentation/FloatingDamageNumbers.h"
#include "Game/Presentation/FloatingMessage.h"
#include "Game/Presentation/GameplayEnergyPanel.h"
#include "Game/Presentation/GameplayEnergyPanelSingleBar.h"
#include "Game/Presentation/HealthBar.h"
#include "Game/Presentation/InterfaceGroup.h"
#include "Game/Presentation/MatchVisuals.h"
#include "tests/Game/Presentation/PresentationFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;
using Game::GameplayEnergyPanelSingleBar;

namespace
{

// Registers the visual templates before any test loads one, and builds an energy source and a
// panel by hand. Tests set energy or health, run frames so the components can react, then read
// back animator parameters, texts or transforms.
class MatchHudTest : public Testing::PresentationTest
{
protected:
    MatchHudTest() { Game::Visuals::RegisterTemplates(); }

    Game::PlayerEnergy& MakeEnergy(int maxEnergy)
    {
        auto config = std::make_shared<Game::SimulationConfig>();
        config->general.maxEnergyAmount = maxEnergy;
        // With no restoring, energy changes only where a test sets it, so values a hair below a
        // threshold survive the frames.
        config->general.energyRestoredPerSecond = 0.0f;
        auto& energy = GameObject::Create("Energy").AddComponent<Game::PlayerEnergy>();
        energy.SetConfig(config);
        return energy;
    }
    Game::GameplayEnergyPanel& MakePanel(Game::PlayerEnergy& energy)
    {
        GameObject& object = GameObject::Create("Panel");
        object.AddComponent<RectTransform>();
        GameObject& bars = GameObject::Create("Bars", &object.GetTransform());
        auto& rect = bars.AddComponent<RectTransform>();
        // Stands for content already in the container, which the panel has to clear before it adds
        // its own children.
        GameObject::Create("Placeholder", &bars.GetTransform()).AddComponent<RectTransform>();
        // The references are filled in after the component is added, so tests run a frame before
        // they look for bars.
        auto& panel = object.AddComponent<Game::GameplayEnergyPanel>();
        panel.barsContainer = &rect;
        panel.singleBarTemplate = Templates::Load(Game::Visuals::ENERGY_BAR);
        panel.energySignTemplate = Templates::Load(Game::Visuals::ENERGY_SIGN);
        panel.playerEnergy = &energy;
        return panel;
    }
    static std::vector<GameplayEnergyPanelSingleBar*> Bars(Game::GameplayEnergyPanel& panel)
    {
        std::vector<GameplayEnergyPanelSingleBar*> bars;
        panel.barsContainer->GetGameObject().GetComponentsInChildren(bars, true);
        return bars;
    }
    static bool Full(const GameplayEnergyPanelSingleBar& bar)
    {
        // Reads the parameter, not the animation state: it shows the panel's decision at once,
        // while the state takes further frames to follow.
        return bar.animator->GetBool(GameplayEnergyPanelSingleBar::HAS_ENOUGH_ENERGY);
    }
};

TEST_F(MatchHudTest, PanelHasTheSignAndOneBarPerUnitOfTheCap)
{
    Game::PlayerEnergy& energy = MakeEnergy(10);
    Game::GameplayEnergyPanel& panel = MakePanel(energy);
    RunFrames();
    const auto& children = panel.barsContainer->GetTransform().Children();
    // One energy sign plus ten bars; a surviving placeholder would make it 12.
    ASSERT_EQ(children.size(), 11u); // the placeholder is gone
    EXPECT_EQ(children[0]->GetGameObject().GetComponent<GameplayEnergyPanelSingleBar>(), nullptr);
    const auto bars = Bars(panel);
    ASSERT_EQ(bars.size(), 10u);
    for (size_t i = 0; i < bars.size(); ++i)
    {
        // Bars are numbered from the bottom of the scale: index 0 needs 1 unit and index 9 needs
        // the full 10.
        EXPECT_FLOAT_EQ(bars[i]->requiredEnergyAmount, static_cast<float>(i + 1));
        EXPECT_EQ(bars[i]->playerEnergy.Get(), &energy);
    }
}

TEST_F(MatchHudTest, BarsCountAsFullAtOrJustBelowTheirAmount)
{
    Game::PlayerEnergy& energy = MakeEnergy(10);
    Game::GameplayEnergyPanel& panel = MakePanel(energy);
    RunFrames();
    const auto bars = Bars(panel);
    ASSERT_EQ(bars.size(), 10u);
    struct Case
    {
        float energy;
        int fullBars;
    };
    // The largest float below 3. Such a rounding error must still fill the third bar, while a real
    // shortfall of 0.0001 must not.
    const float justBelowThree = std::nextafter(3.0f, 0.0f);
    for (Case c :
         {Case{2.5f, 2}, Case{justBelowThree, 3}, Case{3.0f - 1e-4f, 2}, Case{10.0f, 10}, Case{0.0f, 0}})
    {
        energy.SetCurrentEnergy(c.energy);
        RunFrames();
        // Full bars must be the leading ones: at energy 2.5 only indexes 0 and 1 pass, the bars
        // that need 1 and 2.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Full(*bars[static_cast<size_t>(i)]), i < c.fullBars)
                << "energy " << c.energy << " bar " << i + 1;
    }
    RunFrames(2); // the state machine follows the parameter
    // The last case left the energy at 0, so the tenth bar must have settled in its empty state.
    EXPECT_TRUE(bars[9]->animator->IsInState("Empty"));
    energy.SetCurrentEnergy(10.0f);
    RunFrames(2);
    EXPECT_TRUE(bars[9]->animator->IsInState("Full"));
}

// Builds a ship at 100 health with the bar on a child object, and the part that is shown or hidden
// one level below that. Hiding the visual thus leaves the bar component active, able to show it
// again.
class HealthBarTest : public MatchHudTest
{
protected:
    HealthBarTest()
    {
        GameObject& ship = GameObject::Create("Ship");
        m_health = &ship.AddComponent<Game::Health>(100.0f);
        m_passive = &ship.AddComponent<Game::Passive>();
        GameObject& holder = GameObject::Create("Bar", &ship.GetTransform());
        GameObject& visual = GameObject::Create("Visual", &holder.GetTransform());
        visual.AddComponent<RectTransform>();
        GameObject& fill = GameObject::Create("Fill", &visual.GetTransform());
        fill.AddComponent<RectTransform>();
        // Inactive while the component is added, so that its health and fill references are set
        // before it first becomes active.
        holder.SetActive(false);
        m_bar = &holder.AddComponent<Game::HealthBar>();
        m_bar->health = m_health;
        m_bar->fill = &fill.AddComponent<Image>();
        holder.SetActive(true);
    }
    Game::Health* m_health;
    Game::Passive* m_passive;
    Game::HealthBar* m_bar;
};

TEST_F(HealthBarTest, HiddenAtNinetyNinePercentShownAtNinetyEight)
{
    ASSERT_NE(m_bar->Visual(), nullptr);
    EXPECT_FALSE(m_bar->Visual()->IsActiveSelf());
    // Each hit takes one point of 100: 0.99 is still hidden, and 0.98 is the first value here that
    // shows the bar.
    m_health->DealDamage(1.0f, nullptr);
    RunFrames();
    EXPECT_FALSE(m_bar->Visual()->IsActiveSelf());
    m_health->DealDamage(1.0f, nullptr);
    RunFrames();
    EXPECT_TRUE(m_bar->Visual()->IsActiveSelf());
    EXPECT_FLOAT_EQ(m_bar->FillAmount(), 0.98f);
    // The fill is expressed both as a scale and as an anchor, and the two must agree with the
    // fraction.
    EXPECT_FLOAT_EQ(m_bar->fill->GetTransform().LocalScale().x, 0.98f);
    EXPECT_FLOAT_EQ(m_bar->fill->GetComponent<RectTransform>()->AnchorMax().x, 0.98f);
}

TEST_F(HealthBarTest, HiddenWhilePassiveOrWithoutHealth)
{
    // Half health would show the bar, so only the passive flag can be what hides it.
    m_health->DealDamage(50.0f, nullptr);
    m_passive->IsPassive = true;
    RunFrames();
    EXPECT_FALSE(m_bar->Visual()->IsActiveSelf());
    m_passive->IsPassive = false;
    RunFrames();
    EXPECT_TRUE(m_bar->Visual()->IsActiveSelf());
    m_bar->health = nullptr;
    RunFrames();
    EXPECT_FALSE(m_bar->Visual()->IsActiveSelf());
}

// Puts a damaged ship at a known place and collects its numbers from the effects container. The
// container is linked before the numbers component is added.
class DamageNumbersTest : public MatchHudTest
{
protected:
    DamageNumbersTest()
    {
        GameObject& linkingObject = GameObject::Create("Linking");
        auto& linking = linkingObject.AddComponent<Game::InterfaceLinking>();
        m_effects = &GameObject::Create("Effects").GetTransform();
        linking.effects = m_effects;
        GameObject& ship = GameObject::Create("Ship");
        ship.GetTransform().SetPosition({1.0f, 0.0f, 2.0f});
        m_health = &ship.AddComponent<Game::Health>(100.0f);
        m_numbers = &ship.AddComponent<Game::FloatingDamageNumbers>();
        m_numbers->numberTemplate = Templates::Load(Game::Visuals::DAMAGE_NUMBER);
        // At 0.02 s a frame this is 25 frames, which the frame counts in the tests are chosen
        // around.
        m_numbers->minTimeBetweenNumbers = 0.5f;
    }
    std::vector<std::string> Shown() const
    {
        std::vector<Text*> texts;
        m_effects->GetGameObject().GetComponentsInChildren(texts, true);
        std::vector<std::string> shown;
        for (Text* text : texts)
            shown.push_back(text->GetText());
        return shown;
    }
    Transform* m_effects;
    Game::Health* m_health;
    Game::FloatingDamageNumbers* m_numbers;
};

TEST_F(DamageNumbersTest, TwoHitsWithinTheIntervalShowThreeThenFour)
{
    RunFrames();
    m_health->DealDamage(3.0f, nullptr);
    RunFrames();
    EXPECT_EQ(Shown(), std::vector<std::string>{"3"});
    ASSERT_EQ(m_effects->ChildCount(), 1);
    const Vector3 at = m_effects->GetChild(0).Position();
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_NEAR(at.y, 1.0f, 0.1f); // one unit up, then rising
    m_health->DealDamage(4.0f, nullptr);
    RunFrames(5); // 0.1 s: still within the interval
    EXPECT_EQ(Shown(), std::vector<std::string>{"3"});
    // With the 5 frames before, 30 have passed since the hit, or 0.6 s. The held-back 4 now
    // appears by itself, not added to the 3, which is still on show.
    RunFrames(25);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"3", "4"}));
}

TEST_F(DamageNumbersTest, HealRaisesTheReferenceWithoutANumber)
{
    m_health->DealDamage(30.0f, nullptr);
    RunFrames();
    ASSERT_EQ(Shown().size(), 1u);
    // Waits out the 0.5 s interval, so that a missing second number cannot be put down to the
    // delay.
    RunFrames(30);
    // No way to heal through Health: a fresh full value stands in for a heal.
    m_health->SetFullValue(90.0f);
    RunFrames();
    EXPECT_FLOAT_EQ(m_numbers->LastShownHealth(), 90.0f);
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(DamageNumbersTest, NumbersRiseFadeAndRemoveThemselves)
{
    m_health->DealDamage(12.9f, nullptr);
    RunFrames();
    EXPECT_EQ(Shown(), std::vector<std::string>{"12"}); // truncated
    ASSERT_EQ(m_effects->ChildCount(), 1);
    // A Ref tests false once its object is destroyed, so it can be checked after the number has
    // removed itself.
    Ref<GameObject> number = &m_effects->GetChild(0).GetGameObject();
    const float startY = number->GetTransform().Position().y;
    // Long enough to see movement and fading, short enough for the number to be alive; a further
    // second outlasts it.
    RunSeconds(0.5);
    ASSERT_TRUE(number);
    EXPECT_GT(number->GetTransform().Position().y, startY);
    EXPECT_LT(number->GetComponentInChildren<Text>()->GetColor().a, 1.0f);
    RunSeconds(1.0);
    EXPECT_FALSE(number);
}

TEST_F(DamageNumbersTest, NothingWhenPassiveOrKilledManually)
{
    auto& passive = m_health->GetGameObject().AddComponent<Game::Passive>(true);
    m_numbers->passive = &passive;
    m_health->DealDamage(10.0f, nullptr);
    RunFrames(30);
    EXPECT_TRUE(Shown().empty());
    passive.IsPassive = false;
    // No frame runs between leaving the passive state and the kill, so neither the earlier 10
    // damage nor the lost rest may turn into a number.
    m_health->Kill(nullptr);
    RunFrames(30);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MatchHudTest, InvisibleSwitchHidesLiveAndNewElements)
{
    GameObject& first = GameObject::Create("First");
    auto& image = first.AddComponent<Image>();
    first.AddComponent<Game::InvisibleUI>();
    // The switch is static and acts on live elements at once, with no frame in between.
    Game::InvisibleUI::SetInvisible(true);
    EXPECT_FLOAT_EQ(image.Tint().a, 0.0f);
    GameObject& second = GameObject::Create("Second");
    auto& later = second.AddComponent<Image>();
    // Added while the switch is on, so it must pick up the hidden state by itself.
    second.AddComponent<Game::InvisibleUI>();
    EXPECT_FLOAT_EQ(second.GetComponent<Game::InterfaceGroup>()->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(later.Tint().a, 0.0f);
    // Returns both elements to full alpha and leaves the shared switch off for tests that follow.
    Game::InvisibleUI::ToggleInvisible();
    EXPECT_FALSE(Game::InvisibleUI::IsInvisible());
    EXPECT_FLOAT_EQ(image.Tint().a, 1.0f);
    EXPECT_FLOAT_EQ(later.Tint().a, 1.0f);
}

} // namespace
