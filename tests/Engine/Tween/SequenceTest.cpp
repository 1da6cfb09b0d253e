/*
 * Plays tweens as parts of a sequence and checks their order, timing, looping and the ways a
 * sequence can end early. Most tests use the same two-part rise and run a counted number of 0.02 s
 * frames, so 50 frames reach the end of its first second. Callbacks write to locals of the test,
 * which must stay alive while frames run.
 */
#include "Engine/Tween/Sequence.h"

#include "Engine/Core/GameObject.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace Engine;

class SequenceTest : public Testing::WorldTest
{
protected:
    SequenceTest() { Tween::Initialize(); }

    // A docked ship's rise: from 2 below up to 0.3 above in 1 s, back to 0 in 0.5 s.
    Sequence Rise(Transform& t)
    {
        t.SetPosition({0, -2, 0});
        Sequence s = Tween::MakeSequence();
        s.Append(Tween::MoveY(t, 0.3f, 1.0f).SetEase(Ease::Linear));
        // Starts from where the part before it leaves the transform, at 0.3, and not from the
        // height at the time of this call.
        s.Append(Tween::MoveY(t, 0.0f, 0.5f).SetEase(Ease::OutElastic));
        return s;
    }
};

TEST_F(SequenceTest, PartsPlayOneAfterAnother)
{
    GameObject& ship = GameObject::Create("Ship");
    std::string order;
    Sequence s = Rise(ship.GetTransform());
    s.AppendCallback([&] { order += "c"; });
    s.OnComplete([&] { order += "done"; });
    // The appended callback takes no time: 1 s and 0.5 s are all that count.
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    RunFrames(25);
    // 25 frames are 0.5 s, half of the 2.3 climb, so y is -0.85.
    EXPECT_NEAR(ship.GetTransform().Position().y, -2.0f + 2.3f * 0.5f, 1e-3f);
    RunFrames(25);
    EXPECT_NEAR(ship.GetTransform().Position().y, 0.3f, 1e-3f);
    RunFrames(25);
    EXPECT_FLOAT_EQ(ship.GetTransform().Position().y, 0.0f);
    EXPECT_EQ(order, "cdone");
    EXPECT_TRUE(s.IsCompleted());
}

TEST_F(SequenceTest, ASecondRiseAfterKillingTheFirstEndsAtTheSlot)
{
    GameObject& ship = GameObject::Create("Ship");
    Sequence first = Rise(ship.GetTransform());
    // 1.2 s in, so the second part is already running when the kill comes.
    RunFrames(60); // into the settle
    first.Kill();
    Sequence second = Rise(ship.GetTransform());
    RunFrames(10);
    // 0.2 s of the new climb gives -2 + 2.3 * 0.2 = -1.54. A first sequence still writing would
    // pull the ship back up near 0.
    EXPECT_LT(ship.GetTransform().Position().y, -1.0f); // restarted from the bottom
    RunFrames(80);
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_FLOAT_EQ(ship.GetTransform().Position().y, 0.0f);
}

TEST_F(SequenceTest, JoinRunsSideBySideAndYoyoReturnsToTheStart)
{
    float a = 0.0f;
    float b = 0.0f;
    Sequence s = Tween::MakeSequence();
    s.Append(Tween::To([&] { return a; }, [&](const float& v) { a = v; }, 1.0f, 0.5f).SetEase(Ease::Linear));
    s.Join(Tween::To([&] { return b; }, [&](const float& v) { b = v; }, 2.0f, 0.5f).SetEase(Ease::Linear));
    s.Append(Tween::To([&] { return a; }, [&](const float& v) { a = v; }, 3.0f, 0.5f).SetEase(Ease::Linear));
    // One pass lasts 1 s: a goes to 1 while b goes to 2, then a goes on to 3. The second pass
    // plays this in reverse, so 100 frames bring both back to 0.
    s.SetLoops(2, LoopType::Yoyo);
    RunFrames(25);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 2.0f);
    RunFrames(25);
    EXPECT_FLOAT_EQ(a, 3.0f);
    RunFrames(38);                // backwards, into the first part
    // The first part lasts 0.5 s, so 0.24 / 0.5 = 0.48 of the way to 1.
    EXPECT_NEAR(a, 0.48f, 1e-3f); // 0.76 s into the backward loop: 0.24 s of the first part
    RunFrames(12);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    EXPECT_TRUE(s.IsCompleted());
}

TEST_F(SequenceTest, DiesWithAPartsTarget)
{
    GameObject& ship = GameObject::Create("Ship");
    int completions = 0;
    Sequence s = Rise(ship.GetTransform());
    s.OnComplete([&] { ++completions; });
    RunFrames(3);
    Destroy(ship);
    // 2 s is longer than the whole rise, so a sequence that had survived its target would have
    // completed by now.
    RunFrames(100);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(SequenceTest, RefusesATweenAlreadyInASequence)
{
    float v = 0.0f;
    Tween part = Tween::To([&] { return v; }, [&](const float& x) { v = x; }, 1.0f, 1.0f);
    Sequence a = Tween::MakeSequence();
    Sequence b = Tween::MakeSequence();
    a.Append(part);
    // The second sequence gets the same tween. It logs the refusal and stays at zero length, while
    // the first keeps its part.
    b.Append(part);
    EXPECT_FLOAT_EQ(a.Duration(), 1.0f);
    EXPECT_FLOAT_EQ(b.Duration(), 0.0f);
    EXPECT_TRUE(m_log.Contains("already in a sequence"));
}

} // namespace
