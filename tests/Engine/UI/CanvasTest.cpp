// Root canvases in drawing order: by sort order, and in enabling order where orders are equal.
#include "Engine/UI/Canvas.h"

#include "Engine/Core/GameObject.h"
#include "tests/Engine/UI/UiTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace
{

class CanvasTest : public Testing::UiTest
{
};

TEST_F(CanvasTest, RootCanvasesComeBySortOrderThenEnablingOrder)
{
    // In the last case the orders 5, -1, 5, 0, -1 sort to -1, -1, 0, 5, 5. Ties keep creation
    // order, which gives the indices 1, 4, 3, 0, 2.
    const struct
    {
        std::vector<int> orders;     // of the canvases, in the order they are made
        std::vector<int> drawnFirst; // their indices, bottom first
    } cases[] = {
        {{}, {}},
        {{3}, {0}},
        {{2, 1, 0}, {2, 1, 0}},
        {{0, 0, 0}, {0, 1, 2}},               // equal orders keep enabling order
        {{5, -1, 5, 0, -1}, {1, 4, 3, 0, 2}}, // and negative orders go below
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.orders.size() << " canvases");
        std::vector<Canvas*> made;
        for (size_t i = 0; i < c.orders.size(); ++i)
            made.push_back(&MakeCanvas(c.orders[i], "Canvas" + std::to_string(i)));
        std::vector<Canvas*> sorted{nullptr}; // filled afresh, whatever it held
        World().GetSystem<CanvasRegistry>().SortedRootCanvases(sorted);
        std::vector<int> drawn;
        // Turns each pointer back into its creation index. A pointer that is not in `made` adds
        // nothing to `drawn`, so a leftover null would go unnoticed here; the size check below
        // catches it.
        for (Canvas* canvas : sorted)
            for (size_t i = 0; i < made.size(); ++i)
                if (made[i] == canvas)
                    drawn.push_back(static_cast<int>(i));
        EXPECT_EQ(sorted.size(), c.orders.size());
        EXPECT_EQ(drawn, c.drawnFirst);
        // The cases share one world, so canvases left alive would appear in the next case's list.
        for (Canvas* canvas : made)
            Engine::DestroyImmediate(canvas->GetGameObject());
    }
}

// The root test is kept between frames; each change of what decides it must show at once.
TEST_F(CanvasTest, WhetherACanvasIsARootFollowsItsParentsAndTheirCanvases)
{
    // `outer` stays a root throughout. `middle` is its child without a canvas, and `holder` stands
    // apart with none at first.
    Canvas& outer = MakeCanvas(0, "Outer");
    Engine::GameObject& middle = Engine::GameObject::Create("Middle", &outer.GetTransform());
    Engine::GameObject& holder = Engine::GameObject::Create("Holder");
    Canvas& inner = MakeCanvas(0, "Inner");
    // Whether the registry lists `inner` among the roots, asked afresh on each call.
    auto roots = [&]
    {
        std::vector<Canvas*> sorted;
        World().GetSystem<CanvasRegistry>().SortedRootCanvases(sorted);
        return std::find(sorted.begin(), sorted.end(), &inner) != sorted.end();
    };
    // Set by the step that adds a canvas to the holder and used by the next one to destroy it. The
    // steps build on each other, so their order matters.
    Canvas* added = nullptr;
    const struct
    {
        const char* change;
        std::function<void()> apply;
        bool root;
    } steps[] = {
        {"alone", [] {}, true},
        {"under the holder, which has no canvas",
         [&] { inner.GetTransform().SetParent(&holder.GetTransform()); }, true},
        {"a canvas added to the holder", [&] { added = &holder.AddComponent<Canvas>(); }, false},
        {"that canvas destroyed", [&] { Engine::DestroyImmediate(*added); }, true},
        {"under the other canvas itself", [&] { inner.GetTransform().SetParent(&outer.GetTransform()); },
         false},
        {"under a child of another canvas", [&] { inner.GetTransform().SetParent(&middle.GetTransform()); },
         false},
        {"back to the scene's root", [&] { inner.GetTransform().SetParent(nullptr); }, true},
    };
    for (const auto& step : steps)
    {
        step.apply();
        EXPECT_EQ(step.root, inner.IsRootCanvas()) << step.change;
        // The second call comes with nothing changed in between, so a kept answer must equal the
        // one just given.
        EXPECT_EQ(step.root, inner.IsRootCanvas()) << step.change << ", asked again";
        // The registry's list has to agree with the canvas's own answer after every step.
        EXPECT_EQ(step.root, roots()) << step.change;
        EXPECT_TRUE(outer.IsRootCanvas()) << step.change;
    }
}

} // namespace
