/*
 * Checks the order in which a stylizer handles a new style: it stores the style, applies it
 * through the derived class's ApplyStyle, then calls the subscribers in the order they were added.
 * Both the stylizer and the subscribers write to one event list, so a single comparison covers the
 * whole sequence. With no style, neither step happens.
 */
#include "TarnModules/Stylizer/AStylizer.h"

#include "Engine/Core/GameObject.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using TarnModules::Stylizer::AStyle;
using TarnModules::Stylizer::AStylizer;

struct LabelStyle final : AStyle
{
    std::string caption;
};

// Copies the style's caption onto a field of its own and records the order of events.
class LabelStylizer final : public AStylizer<LabelStyle>
{
public:
    std::string shown;
    std::vector<std::string>* events = nullptr;

protected:
    // Reads m_style without a null check, which holds because the base class does not call this
    // while there is no style.
    void ApplyStyle() override
    {
        shown = m_style->caption;
        if (events)
            events->push_back("applied " + shown);
    }
};

class AStylizerTest : public Testing::WorldTest
{
};

TEST_F(AStylizerTest, SettingAStyleAppliesItThenTellsEverySubscriberInOrder)
{
    std::vector<std::string> events;
    auto& stylizer = Engine::GameObject::Create("Label").AddComponent<LabelStylizer>();
    stylizer.events = &events;
    stylizer.OnStyleChanged.push_back([&] { events.push_back("first told"); });
    stylizer.OnStyleChanged.push_back(nullptr); // an empty callback is skipped
    stylizer.OnStyleChanged.push_back([&] { events.push_back("second told"); });

    auto style = std::make_shared<LabelStyle>();
    style->caption = "Play";
    stylizer.SetStyle(style);
    EXPECT_EQ(stylizer.style(), style);
    EXPECT_EQ(stylizer.shown, "Play");
    EXPECT_EQ(events, (std::vector<std::string>{"applied Play", "first told", "second told"}));

    // A style edited in place is applied again on request.
    style->caption = "Go";
    stylizer.OnStyleChangedMethod();
    EXPECT_EQ(stylizer.shown, "Go");
    // Three entries for each application: the apply and two subscribers. The empty callback adds
    // none.
    EXPECT_EQ(events.size(), 6u);
}

TEST_F(AStylizerTest, NoStyleChangesNothingAndTellsNobody)
{
    std::vector<std::string> events;
    auto& stylizer = Engine::GameObject::Create("Label").AddComponent<LabelStylizer>();
    stylizer.events = &events;
    stylizer.OnStyleChanged.push_back([&] { events.push_back("told"); });
    stylizer.OnStyleChangedMethod();
    stylizer.SetStyle(nullptr);
    EXPECT_TRUE(events.empty());

    auto style = std::make_shared<LabelStyle>();
    style->caption = "Kept";
    stylizer.SetStyle(style);
    stylizer.SetStyle(nullptr); // dropping the style keeps what it applied
    EXPECT_EQ(stylizer.shown, "Kept");
    EXPECT_EQ(stylizer.style(), nullptr);
    // Both entries, "applied Kept" and "told", come from the real style; setting null before and
    // after it adds nothing.
    EXPECT_EQ(events.size(), 2u);
}

} // namespace
