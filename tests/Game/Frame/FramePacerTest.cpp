// The window's frame cap, on a clock of the test's own: frames shorter than their slot sleep
// out the rest of it, a frame that overran starts the schedule afresh.
#include "Game/Frame/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Clock = Game::FramePacer::Clock;
using std::chrono::milliseconds;

class FakeTime
{
public:
    Clock::time_point now = Clock::time_point(milliseconds(1000));
    std::vector<Clock::time_point> sleeps; // each sleep's end

    Game::FramePacer Pacer(int fps)
    {
        return Game::FramePacer(
            fps, [this] { return now; },
            [this](Clock::time_point until)
            {
                sleeps.push_back(until);
                now = until;
            });
    }
};

TEST(FramePacerTest, ShortFramesAreStretchedToTheRate)
{
    FakeTime time;
    Game::FramePacer pacer = time.Pacer(50); // 20 ms slots
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(pacer.Period()).count(), 20);
    const Clock::time_point start = time.now;
    for (int frame = 0; frame < 5; ++frame)
    {
        time.now += milliseconds(3); // the frame's own work
        pacer.EndFrame();
    }
    ASSERT_EQ(time.sleeps.size(), 5u);
    // The first slot runs from the end of the first frame; after it, one slot a frame.
    for (size_t i = 1; i < time.sleeps.size(); ++i)
        EXPECT_EQ(time.sleeps[i] - time.sleeps[i - 1], milliseconds(20)) << i;
    EXPECT_EQ(time.sleeps[0], start + milliseconds(3) + milliseconds(20));
}

TEST(FramePacerTest, AFrameThatOverranItsSlotIsNotFollowedByABurst)
{
    FakeTime time;
    Game::FramePacer pacer = time.Pacer(50);
    time.now += milliseconds(3);
    pacer.EndFrame();             // sleeps to the end of its slot
    time.now += milliseconds(70); // a frame three slots long
    pacer.EndFrame();             // no sleep: it is already late
    ASSERT_EQ(time.sleeps.size(), 1u);
    const Clock::time_point late = time.now;
    time.now += milliseconds(3); // the next, short frame
    pacer.EndFrame();
    ASSERT_EQ(time.sleeps.size(), 2u);
    EXPECT_EQ(time.sleeps[1], late + milliseconds(20)) << "a full slot after the late frame, not at once";
}

TEST(FramePacerTest, TheRateIsAtLeastOneFrameASecond)
{
    FakeTime time;
    EXPECT_EQ(time.Pacer(60).Period(),
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0)));
    EXPECT_EQ(time.Pacer(0).Period(), std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)));
}

} // namespace
