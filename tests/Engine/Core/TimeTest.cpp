#include "Engine/Core/Time.h"

#include "Engine/Core/World.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Engine;

namespace
{

// What a component sees of the clock in each hook.
struct Reading
{
    float deltaTime;
    float fixedDeltaTime;
    bool inFixedStep;
    int64_t frameCount;
};

class ClockReader final : public Component
{
public:
    std::vector<Reading> fixed;
    std::vector<Reading> frames;

    void FixedUpdate() override { fixed.push_back(Read()); }
    void Update() override { frames.push_back(Read()); }

private:
    static Reading Read()
    {
        return {Time::DeltaTime(), Time::FixedDeltaTime(), Time::InFixedStep(), Time::FrameCount()};
    }
};

void ExpectIdleClock()
{
    const TimeState idle;
    EXPECT_EQ(Time::DeltaTime(), idle.deltaTime);
    EXPECT_EQ(Time::FixedDeltaTime(), idle.fixedDeltaTime);
    EXPECT_EQ(Time::TimeScale(), idle.timeScale);
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_EQ(Time::GameTimePrecise(), 0.0);
    EXPECT_FALSE(Time::InFixedStep());
}

// The clock reads the running world's time, and the defaults before and after any world.
TEST(TimeTest, ReadsTheRunningWorldAndTheDefaultsOutsideOne)
{
    ExpectIdleClock();
    {
        Application app(std::make_unique<HeadlessBackend>(0.05));
        auto& reader = GameObject::Create("clock").AddComponent<ClockReader>();
        app.RunFrames(2);
        Time::SetTimeScale(0.5f);
        app.RunFrames(2);
        // 0.05 s frames: 2 fixed steps of 0.02 s in the first frame, 3 in the second (carry),
        // then at half speed 0.025 s a frame.
        ASSERT_EQ(reader.frames.size(), 4u);
        EXPECT_FLOAT_EQ(reader.frames[0].deltaTime, 0.05f);
        EXPECT_FLOAT_EQ(reader.frames[3].deltaTime, 0.025f);
        EXPECT_EQ(reader.frames[3].frameCount, 4);
        EXPECT_EQ(Time::FrameCount(), 4);
        EXPECT_FLOAT_EQ(Time::TimeScale(), 0.5f);
        ASSERT_GE(reader.fixed.size(), 5u);
        for (const Reading& r : reader.fixed)
        {
            EXPECT_TRUE(r.inFixedStep);
            EXPECT_EQ(r.deltaTime, r.fixedDeltaTime);
        }
        for (const Reading& r : reader.frames)
            EXPECT_FALSE(r.inFixedStep);
    }
    ExpectIdleClock();
}

} // namespace
