// A seeded headless match allocates nothing in its steady frames: once the fleets are out and
// fighting, launches, shots, hits, sinkings and the bot's decisions all reuse memory taken at
// the match's load. Counting allocations is exact, so the test is repeatable; where it fails,
// it names the sites that allocated.

#include "Engine/Core/Random.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Render/ParticleSystem.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Frame/HeadlessMatches.h"
#include "Game/Match/Autopilot.h"
#include "Game/Match/GameFinished.h"
#include "Game/Match/MatchStatistics.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/ShipFleets.h"
#include "Game/Presentation/MatchVisuals.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"
#include "bench/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

constexpr int WARM_UP_FRAMES = 60;       // the fleets launched and fighting, as the benchmark settles
constexpr int MEASURED_FRAMES = 240;     // 14.4 s of play at the headless program's frames
constexpr int MIN_LAUNCHES_MEASURED = 3; // the window holds launches, not a quiet sea

class FrameAllocationsTest : public ::testing::TestWithParam<uint64_t>
{
protected:
    FrameAllocationsTest()
    {
        Game::Visuals::SetEnabled(false);
        Engine::ParticleSystem::SetParticlesShown(false); // as the headless program runs
        Game::Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>());
        Game::Services::Set<Game::IShipFleets>(std::make_shared<Game::ResourceShipFleets>(4));
        Engine::Random::Seed(GetParam());
        auto backend = std::make_unique<Engine::HeadlessBackend>(Game::HeadlessMatches::FRAME_SECONDS);
        Engine::HeadlessBackend* headless = backend.get();
        m_app = std::make_unique<Engine::Application>(std::move(backend));
        Game::MatchScenes::RegisterContent();
        m_app->GetWorld().BuildGroup(
            [&]
            {
                m_match = Game::MatchScenes::Build(Game::MatchScenes::DefaultAssets(),
                                                   Game::MatchScenes::GameplayLayout());
                Game::MatchScenes::AddAutopilot(m_match, [headless](const Engine::PointerEvent& e)
                                                { headless->QueuePointer(e); })
                    .Seed(GetParam());
            });
    }
    ~FrameAllocationsTest() override
    {
        Bench::StopAttribution();
        m_app.reset();
        Game::Services::Clear();
        Game::ObjectTracker::Clear();
    }

    [[nodiscard]] int Launched() const
    {
        const Game::MatchStatistics& statistics = *m_match.statistics;
        return statistics.Of(Game::PlayerId::LocalPlayer).launched +
               statistics.Of(Game::PlayerId::Bot).launched;
    }

    std::unique_ptr<Engine::Application> m_app;
    Game::MatchScenes::MatchObjects m_match;
};

// Where each recorded allocation was asked for: its first frames outside the allocator.
std::string Sites(const std::vector<Bench::RecordedAllocation>& made)
{
    std::string text;
    for (const Bench::RecordedAllocation& allocation : made)
    {
        text += allocation.heapCall ? "heap call of " : "operator new of ";
        text += std::to_string(allocation.bytes) + " bytes:\n";
        const std::vector<std::string> stack = Bench::DescribeStack(allocation);
        for (size_t i = 0; i < stack.size() && i < 12; ++i)
            text += "    " + stack[i] + "\n";
    }
    return text;
}

TEST_P(FrameAllocationsTest, FramesAfterTheWarmUpAllocateNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer every block-pool block comes from the heap";
#endif
    m_app->RunFrames(WARM_UP_FRAMES);
    ASSERT_FALSE(Game::IsMatchOver());
    const int launchedBefore = Launched();

    Bench::StartAttribution(true);
    const Bench::AttributedCounts before = Bench::Attributed();
    int frames = 0;
    for (; frames < MEASURED_FRAMES && !Game::IsMatchOver(); ++frames)
        m_app->RunFrame();
    const Bench::AttributedCounts after = Bench::Attributed();
    Bench::StopAttribution();
    const std::vector<Bench::RecordedAllocation> made = Bench::TakeRecorded();

    EXPECT_EQ(frames, MEASURED_FRAMES) << "the match ended inside the measured frames";
    EXPECT_GE(Launched() - launchedBefore, MIN_LAUNCHES_MEASURED);
    EXPECT_EQ(after.programNews - before.programNews, 0) << Sites(made);
    EXPECT_EQ(after.programHeapCalls - before.programHeapCalls, 0) << Sites(made);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FrameAllocationsTest, ::testing::Values(1u, 4u));

} // namespace
