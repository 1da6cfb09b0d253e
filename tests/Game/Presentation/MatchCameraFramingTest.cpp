// The match camera in the shipped match scene, on screens of several shapes: everything a
// player must see is on screen, and it fills the screen instead of a corner of it.
#include "Game/Presentation/MatchCameraFraming.h"

#include "Engine/Platform/Screen.h"
#include "Engine/Render/Camera.h"
#include "tests/Game/Match/MatchFixture.h"

#include <algorithm>

namespace Testing
{
namespace
{

class MatchCameraFramingTest : public MatchTest
{
protected:
    ~MatchCameraFramingTest() override { Engine::Screen::SetSize(1280, 720); }
};

TEST_F(MatchCameraFramingTest, TheStripAndTheDockFillScreensOfEveryShape)
{
    const struct
    {
        const char* name;
        int width;
        int height;
    } screens[] = {{"desktop landscape", 1280, 720},
                   {"phone landscape", 2400, 1080},
                   {"phone portrait", 720, 1280},
                   {"tall phone portrait", 1080, 2400},
                   {"tablet portrait", 1536, 2048}};
    BuildMatch();
    auto* framing = m_match.camera->GetComponent<Game::MatchCameraFraming>();
    ASSERT_NE(framing, nullptr);
    for (const auto& screen : screens)
    {
        SCOPED_TRACE(screen.name);
        Engine::Screen::SetSize(screen.width, screen.height);
        RunFrames(1); // refits on the new size
        float minX = 1.0f, maxX = 0.0f, minY = 1.0f, maxY = 0.0f;
        for (const Engine::Vector3& point : framing->mustShow)
        {
            const Engine::Vector3 p = m_match.camera->WorldToScreenPoint(point);
            const float x = p.x / static_cast<float>(screen.width);
            const float y = p.y / static_cast<float>(screen.height);
            EXPECT_GT(p.z, 0.0f);
            EXPECT_GE(x, framing->sideMargin - 1e-3f);
            EXPECT_LE(x, 1.0f - framing->sideMargin + 1e-3f);
            EXPECT_GE(y, framing->bottomMargin - 1e-3f);
            EXPECT_LE(y, 1.0f - framing->topMargin + 1e-3f);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        // Tight: along one of the screen's sides the points reach both margins.
        const float usableX = 1.0f - 2.0f * framing->sideMargin;
        const float usableY = 1.0f - framing->bottomMargin - framing->topMargin;
        EXPECT_TRUE(maxX - minX > 0.97f * usableX || maxY - minY > 0.97f * usableY)
            << "x " << minX << ".." << maxX << ", y " << minY << ".." << maxY;
        // The enemy's side is up the screen in portrait and on the right in landscape.
        const Engine::Vector3 own = m_match.camera->WorldToScreenPoint({0.0f, 0.0f, -10.0f});
        const Engine::Vector3 enemy = m_match.camera->WorldToScreenPoint({0.0f, 0.0f, 10.0f});
        if (screen.width > screen.height)
            EXPECT_GT(enemy.x, own.x + 0.4f * static_cast<float>(screen.width));
        else
            EXPECT_GT(enemy.y, own.y + 0.3f * static_cast<float>(screen.height));
    }
}

} // namespace
} // namespace Testing
