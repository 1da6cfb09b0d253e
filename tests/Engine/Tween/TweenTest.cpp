/*
 * Runs single tweens frame by frame and checks values, callbacks and lifetimes against numbers
 * worked out from the 0.02 s frame. A test makes a tween, keeps or drops its handle, runs frames,
 * and compares what the setter or transform received. Besides normal playback, the tests cover
 * endings by kill, by loss of the target and by completion, coroutines that wait for a tween,
 * exact rotation results, and the reuse and release of a tween's memory. Setters often capture
 * locals by reference, so these must outlive the tween or the last frame run.
 */
#include "Engine/Tween/Tween.h"

#include "Engine/Async/Task.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Tween/Sequence.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{

using namespace Engine;

// Frames are 0.02 s; a tween made before a frame gets that frame's time.
class TweenTest : public Testing::WorldTest
{
protected:
    TweenTest() { Tween::Initialize(); }
    GameObject& Object(Vector3 at = Vectors::Zero)
    {
        GameObject& o = GameObject::Create("Tweened");
        o.GetTransform().SetPosition(at);
        return o;
    }
    float value = 0.0f;
    // Starts from whatever value holds when the tween begins, so a second one in the same test
    // carries on from the first. The linear ease lets expected values be worked out by simple
    // proportion.
    Tween FloatTween(float end, float duration)
    {
        return Tween::To([this] { return value; }, [this](const float& v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, MovesOverItsDurationAndCompletesOnce)
{
    GameObject& o = Object();
    int completions = 0;
    Tween t = Tween::Move(o.GetTransform(), {10, 0, 0}, 1.0f)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { ++completions; });
    RunFrames(25);
    EXPECT_NEAR(o.GetTransform().Position().x, 5.0f, 1e-3f);
    EXPECT_TRUE(t.IsActive());
    RunFrames(25);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 10.0f);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_FALSE(t.IsActive());
    // Further frames would expose a completion callback that fires again after the end.
    RunFrames(10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseComesFromInitialize)
{
    // Replaces the settings from the constructor. With no SetEase below, half the time gives 0.5 *
    // 0.5 = 0.25, where a linear default would give 0.5.
    Tween::Initialize({Ease::InQuad});
    Tween::To([this] { return value; }, [this](const float& v) { value = v; }, 1.0f, 1.0f);
    RunFrames(25);
    EXPECT_NEAR(value, 0.25f, 1e-3f);
}

TEST_F(TweenTest, DelayWaitsAndTakesTheStartValueWhenItStarts)
{
    GameObject& o = Object();
    Tween::Move(o.GetTransform(), {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f);
    RunFrames(20); // 0.4 s: still waiting
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 0.0f);
    o.GetTransform().SetPosition({4, 0, 0}); // moved before the tween starts
    // Five frames use up the rest of the delay and twelve belong to the move: 4 + 6 * 0.24 / 0.5 =
    // 6.88. A start value read at creation would give 4.8 instead.
    RunFrames(5 + 12);                       // 0.24 s into the move from 4
    EXPECT_NEAR(o.GetTransform().Position().x, 4.0f + 6.0f * 0.24f / 0.5f, 1e-3f);
    RunFrames(20);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 10.0f);
}

struct LoopCase
{
    LoopType type;
    int loops;
    float atQuarter;      // value after 0.25 s of 0.5 s loops
    float intoSecondLoop; // value 0.1 s into the second loop
    float atEnd;
};

// TweenTest is a plain fixture, so the parameter comes in through the separate interface and the
// helpers are kept.
class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(TweenLoopTest, LoopsPlayAndEndAsTheirTypeSays)
{
    const LoopCase c = GetParam();
    int completions = 0;
    Tween t = FloatTween(1.0f, 0.5f).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
    RunFrames(13);
    // 0.25 s falls between frames, at 12.5 of them. As the first loop rises evenly from 0, the
    // expected value is scaled to 13 frames: 0.5 * 13 / 12.5 = 0.52.
    EXPECT_NEAR(value, c.atQuarter * 13.0f / 12.5f, 1e-3f);
    RunFrames(17); // 0.6 s
    EXPECT_NEAR(value, c.intoSecondLoop, 1e-3f);
    // A loop takes 25 frames and 30 have run, which leaves 20 for two loops and 45 for three.
    RunFrames(c.loops * 25 - 30);
    EXPECT_NEAR(value, c.atEnd, 1e-5f);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(completions, 1);
}

// A yoyo of two loops finishes back at 0 and one of three at 1. 0.1 s into the second loop, a
// restart has climbed to 0.2 while a yoyo has come down to 0.8.
INSTANTIATE_TEST_SUITE_P(Loops, TweenLoopTest,
                         ::testing::Values(LoopCase{LoopType::Restart, 2, 0.5f, 0.2f, 1.0f},
                                           LoopCase{LoopType::Yoyo, 2, 0.5f, 0.8f, 0.0f},
                                           LoopCase{LoopType::Yoyo, 3, 0.5f, 0.8f, 1.0f}));

TEST_F(TweenTest, EndlessLoopsNeverComplete)
{
    Tween t = FloatTween(1.0f, 0.1f).SetLoops(-1, LoopType::Yoyo);
    // 10 s, which is 100 loops of 0.1 s.
    RunFrames(500);
    EXPECT_TRUE(t.IsActive());
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f);
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndCompleteJumpsToTheEnd)
{
    int completions = 0;
    int kills = 0;
    Tween a = FloatTween(1.0f, 1.0f).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
    RunFrames(10);
    // A plain kill leaves the value where it is and calls only the kill callback.
    a.Kill();
    const float stopped = value;
    RunFrames(10);
    EXPECT_FLOAT_EQ(value, stopped);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(kills, 1);

    Tween b = FloatTween(5.0f, 1.0f).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
    RunFrames(1);
    // Killing with true first finishes the tween: the value jumps to 5, and both the completion
    // and the kill callback run.
    b.Kill(true);
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_TRUE(b.IsCompleted());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 2);
    b.Kill(true); // no second ending
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DiesSilentlyWithItsTarget)
{
    GameObject& o = Object();
    GameObject& holder = Object();
    int callbacks = 0;
    Tween move = Tween::Move(o.GetTransform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++callbacks; });
    Tween scale = Tween::Scale(o.GetTransform(), {2, 2, 2}, 1.0f).OnKill([&] { ++callbacks; });
    // Its target is another object, so it must go on to its end when the first one is destroyed.
    Tween other = FloatTween(1.0f, 1.0f).SetTarget(holder.GetTransform());
    RunFrames(5);
    Destroy(o);
    RunFrames(60); // the transform is freed at the end of the frame; the tweens must not touch it
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(move.IsCompleted());
    // Losing the target is quieter than a kill: not even the scale's kill callback runs.
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(other.IsCompleted());
}

TEST_F(TweenTest, KillAllOnATargetStopsOnlyItsTweens)
{
    GameObject& a = Object();
    GameObject& b = Object();
    Tween::Move(a.GetTransform(), {1, 0, 0}, 1.0f);
    Tween::LocalRotate(a.GetTransform(), EulerDegrees(0, 90, 0), 1.0f);
    Tween kept = Tween::Move(b.GetTransform(), {1, 0, 0}, 1.0f);
    Sequence seq = Tween::MakeSequence();
    seq.Append(Tween::Scale(a.GetTransform(), {2, 2, 2}, 1.0f));
    // The move, the rotation and the scale inside the sequence. The scale adds one to the count,
    // not two, yet its sequence stops as well.
    EXPECT_EQ(Tween::KillAll(a.GetTransform()), 3);
    RunFrames(5);
    // No frame ran before the kill, so any change here would come from a tween that was still
    // being played.
    EXPECT_EQ(a.GetTransform().Position(), Vectors::Zero);
    EXPECT_EQ(a.GetTransform().LocalScale(), Vectors::One);
    EXPECT_TRUE(kept.IsActive());
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeStands)
{
    float scaledValue = 0.0f;
    Tween::To([&] { return scaledValue; }, [&](const float& v) { scaledValue = v; }, 1.0f, 0.5f);
    Tween unscaled = FloatTween(1.0f, 0.5f).SetUnscaledTime();
    World().MutableTime().timeScale = 0.0f;
    // 0.6 s of unscaled time is enough for the 0.5 s tween, while scaled time adds up to nothing.
    RunFrames(30);
    EXPECT_FLOAT_EQ(scaledValue, 0.0f);
    EXPECT_TRUE(unscaled.IsCompleted());
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(TweenTest, TweenMadeInACallbackStartsNextFrame)
{
    FloatTween(1.0f, 0.1f).OnComplete([this] { FloatTween(3.0f, 0.1f); });
    RunFrames(5);
    // The first tween ends on this fifth frame and its callback makes the second. The value is
    // still 1, so the new tween had no share of that frame.
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(Tween::ActiveCount(), 1u);
    RunFrames(6);
    EXPECT_FLOAT_EQ(value, 3.0f);
}

TEST_F(TweenTest, RotationTakesTheShortWay)
{
    GameObject& o = Object();
    o.GetTransform().SetLocalRotation(EulerDegrees(0, 350, 0));
    // Plain interpolation of the angles, 350 down to 10, would be at 180 degrees halfway and face
    // backwards.
    Tween::LocalRotate(o.GetTransform(), EulerDegrees(0, 10, 0), 1.0f).SetEase(Ease::Linear);
    RunFrames(25);
    const Vector3 forward = o.GetTransform().Forward();
    EXPECT_NEAR(forward.x, 0.0f, 1e-3f); // half way between -10 and 10 degrees is straight ahead
    EXPECT_NEAR(forward.z, 1.0f, 1e-3f);
}

// A rotation tween keeps what its slerp needs of the two ends from the frame it starts; every
// frame must still be glm's normalize(slerp(start, end, eased)), bit for bit, the long way
// round (negative dot), nearly the same turn (a straight mix) and exactly opposite included.
TEST_F(TweenTest, RotationFramesAreGlmsSlerpBitForBit)
{
    const Quaternion general = EulerDegrees(10, 20, -5);
    // Negating a quaternion keeps the rotation but flips the sign of the dot product, which makes
    // glm's slerp negate the end again. The last row is the extreme of this, with a dot of exactly
    // -1, and the row before it is a half turn with a dot of 0.
    const std::pair<Quaternion, Quaternion> ends[] = {
        {general, EulerDegrees(-8, 200, 12)},
        {general, -EulerDegrees(3, 25, 0)}, // the same turn written the long way round
        {general, glm::normalize(general + Quaternion(0.0f, 1e-4f, 0.0f, 0.0f))},
        {IdentityRotation, Quaternion(0.99999994f, 3.4526698e-4f, 0.0f, 0.0f)}, // dot just under 1
        {IdentityRotation, Quaternion(0.0f, 1.0f, 0.0f, 0.0f)},
        {IdentityRotation, Quaternion(-1.0f, 0.0f, 0.0f, 0.0f)},
    };
    for (const auto& [start, end] : ends)
    {
        Quaternion current = start;
        std::vector<std::pair<float, Quaternion>> frames; // eased progress, rotation set
        // Passed from the ease function to the setter, so that each recorded rotation sits beside
        // the progress it was made from. This relies on the ease being evaluated before the setter
        // is called in a frame.
        float eased = 0.0f;
        Tween::To([&] { return current; },
                  [&](const Quaternion& q)
                  {
                      current = q;
                      frames.emplace_back(eased, q);
                  },
                  end, 0.3f)
            .SetEase(EaseFunction(
                [&](float t)
                {
                    // Keeps the eased value different from plain progress: a quarter of the time
                    // gives 0.0625 * 2.5 = 0.15625.
                    eased = t * t * (3.0f - 2.0f * t);
                    return eased;
                }));
        // 0.4 s outlasts the 0.3 s tween. It has to finish within this pass, because its functions
        // refer to locals that end with it.
        RunFrames(20);
        // 0.3 s at 0.02 s a frame makes 15 writes; fewer would leave part of the curve untested.
        ASSERT_GE(frames.size(), 15u);
        for (const auto& [t, q] : frames)
        {
            const Quaternion expected = glm::normalize(glm::slerp(start, end, t));
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(std::bit_cast<uint32_t>(q[i]), std::bit_cast<uint32_t>(expected[i]))
                    << "component " << i << " at " << t << ": " << q[i] << " vs " << expected[i];
        }
    }
}

// Takes the tween by value, so the coroutine holds its own handle while suspended. The state is a
// reference and must outlive the wait: it stays 0 until the tween ends, then becomes 1 for
// completed or 2 for killed.
Task<> AwaitTween(Tween t, int& state)
{
    state = (co_await t) ? 1 : 2;
}

TEST_F(TweenTest, AwaitingResumesWithHowTheTweenEnded)
{
    int completedState = 0;
    int killedState = 0;
    Tween a = FloatTween(1.0f, 0.2f);
    Tween b = FloatTween(1.0f, 5.0f);
    Task<> first = AwaitTween(a, completedState);
    Task<> second = AwaitTween(b, killedState);
    RunFrames(5);
    EXPECT_EQ(completedState, 0);
    // Eleven frames in total, past the ten that 0.2 s needs.
    RunFrames(6);
    EXPECT_EQ(completedState, 1);
    EXPECT_TRUE(first.IsCompleted());
    b.Kill();
    // No frame runs after the kill, so the waiting coroutine must be resumed from within Kill
    // itself.
    EXPECT_EQ(killedState, 2);
    EXPECT_TRUE(second.IsCompleted());
}

// Tweens live in the block pool: a tween made where a finished one was starts with nothing of it.
TEST_F(TweenTest, ATweenInAFinishedOnesMemoryKeepsNoneOfItsCallbacksOrState)
{
    GameObject& boat = Object();
    int oldCompletions = 0;
    int oldUpdates = 0;
    // A bare address, kept only for comparison; a shared pointer here would hold the old block and
    // stop it from being reused.
    const void* oldCore = nullptr;
    {
        // The delay and two loops take 0.05 + 2 * 0.1 = 0.25 s, well inside the second that is
        // run. The inner scope then drops this handle so that the block can go back to the pool.
        Tween swing = Tween::Rotate(boat.GetTransform(), EulerDegrees(10, 0, 5), 0.1f)
                          .SetDelay(0.05f)
                          .SetLoops(2, LoopType::Yoyo)
                          .OnComplete([&oldCompletions, self = Ref<GameObject>(&boat)]
                                      { oldCompletions += self ? 1 : 0; })
                          .OnUpdate([&] { ++oldUpdates; });
        oldCore = swing.Core().get();
        RunSeconds(1.0);
        EXPECT_EQ(oldCompletions, 1);
        EXPECT_TRUE(swing.IsCompleted());
    }
    RunFrames(1); // the system has dropped it and no handle is left
    const int updatesBefore = oldUpdates;

    Tween next = Tween::Rotate(boat.GetTransform(), EulerDegrees(-10, 0, -5), 0.2f);
#if !defined(__SANITIZE_ADDRESS__) // there every block comes from the heap
    EXPECT_EQ(next.Core().get(), oldCore) << "the pool hands the finished tween's block out again";
#endif
    // Read before any frame runs, so these are the values the new tween was created with. A
    // leftover callback, delay, loop count or started flag from the yoyo would show here.
    EXPECT_FALSE(next.Core()->onComplete);
    EXPECT_FALSE(next.Core()->onUpdate);
    EXPECT_FALSE(next.Core()->onKill);
    EXPECT_EQ(next.Core()->delay, 0.0f);
    EXPECT_EQ(next.Core()->loops, 1);
    EXPECT_FALSE(next.Core()->started);
    EXPECT_FALSE(next.IsCompleted());
    RunSeconds(0.5);
    EXPECT_TRUE(next.IsCompleted());
    EXPECT_EQ(oldCompletions, 1);
    // An unchanged count means the old update callback did not run for the new tween.
    EXPECT_EQ(oldUpdates, updatesBefore);
    // A quaternion and its negative are the same rotation, so the dot product may come near 1 or
    // -1.
    EXPECT_GT(std::abs(glm::dot(boat.GetTransform().Rotation(), EulerDegrees(-10, 0, -5))), 0.9999f);
}

} // namespace

namespace
{

// Getters and setters hold their captures (here a handle and a shared count, past what a
// std::function keeps inside) while the tween runs, and let them go once it has finished.
TEST_F(TweenTest, CapturedStateLivesWhileTheTweenRunsAndIsReleasedAfter)
{
    GameObject& o = Object();
    const Ref<GameObject> target = &o;
    auto written = std::make_shared<int>(0);
    // The getter falls back to -1 if the object is gone, and the setter then skips the write, so
    // neither touches a dead transform.
    Tween::To([target] { return target ? target->GetTransform().Position().y : -1.0f; },
              [target, written](const float& y)
              {
                  ++*written;
                  if (target)
                      target->GetTransform().SetPosition({0.0f, y, 0.0f});
              },
              2.0f, 0.5f)
        .SetEase(Ease::Linear); // no handle kept: the tween system alone holds it
    RunFrames(10);
    // One reference is the local and the other is the setter's capture, so the tween keeps a
    // single copy of its setter.
    EXPECT_EQ(written.use_count(), 2);
    // 0.2 s of 0.5 s is 0.4 of the way to 2.
    EXPECT_NEAR(o.GetTransform().Position().y, 0.8f, 1e-3f);
    RunFrames(20);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().y, 2.0f);
    EXPECT_GT(*written, 10);
    EXPECT_EQ(Tween::ActiveCount(), 0u);
    // Only the local is left once the system lets go, as no handle was kept that could hold the
    // setter.
    EXPECT_EQ(written.use_count(), 1) << "the finished tween still holds its setter's captures";
}

} // namespace
