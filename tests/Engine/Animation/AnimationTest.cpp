/*
 * Plays clips on objects in a test world and checks both the pose they leave and the events they
 * fire. Most tests build a one-second clip whose events append to a shared list, attach it to a
 * new object and run frames; the list then shows which events fired, how often and in what order.
 * A frame is 0.02 s unless a test changes it, so 50 frames play one clip through. The last test
 * samples a clip directly, with no component and no frames.
 */
#include "Engine/Animation/Animation.h"

#include "Engine/Core/GameObject.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Engine;

class AnimationTest : public Testing::WorldTest
{
protected:
    // Entries are "clip:label" in firing order. The event callbacks hold the fixture's pointer and
    // write here.
    std::vector<std::string> fired;

    // One second: y from 0 to 10, events at the start, the middle and the end.
    std::shared_ptr<AnimationClip> Clip(std::string name, WrapMode wrap)
    {
        auto clip = std::make_shared<AnimationClip>(name, wrap);
        clip->SetCurve("", AnimatedProperty::PositionY, AnimationCurve::Linear(0, 0, 1, 10));
        // Added out of time order on purpose, so firing start, middle, end proves that the clip
        // orders events by time and not by insertion.
        for (auto [time, label] : {std::pair{1.0f, "end"}, {0.0f, "start"}, {0.5f, "middle"}})
            clip->AddEvent(time, label,
                           [this, name, label = std::string(label)](GameObject&)
                           { fired.push_back(name + ":" + label); });
        return clip;
    }
    Animation& Animated(std::shared_ptr<AnimationClip> clip, bool autoPlay = true)
    {
        GameObject& o = GameObject::Create("Animated");
        // Kept inactive until the clip and the auto-play flag are set; otherwise the component
        // would become active before it had anything to play.
        o.SetActive(false);
        auto& animation = o.AddComponent<Animation>();
        animation.SetClip(std::move(clip));
        animation.SetPlayAutomatically(autoPlay);
        o.SetActive(true);
        return animation;
    }
};

TEST_F(AnimationTest, EventsFireOnceInOrderIncludingTheEnd)
{
    Animation& a = Animated(Clip("Appear", WrapMode::Once));
    EXPECT_TRUE(a.IsPlaying("Appear"));
    // 25 frames are 0.5 s, so y is halfway to 10 and the middle event has just fired.
    RunFrames(25);
    EXPECT_NEAR(a.GetTransform().LocalPosition().y, 5.0f, 1e-3f);
    EXPECT_EQ(fired, (std::vector<std::string>{"Appear:start", "Appear:middle"}));
    // Runs well past the end, where a repeated event or a pose that snaps back would show.
    RunFrames(100);
    EXPECT_EQ(fired, (std::vector<std::string>{"Appear:start", "Appear:middle", "Appear:end"}));
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_FLOAT_EQ(a.GetTransform().LocalPosition().y, 10.0f); // holds the last pose
}

TEST_F(AnimationTest, LoopingClipFiresEveryCycleEvenInOneLongFrame)
{
    Animation& a = Animated(Clip("Spin", WrapMode::Loop));
    Backend().SetFrameSeconds(0.3); // capped at 0.333 s per frame
    // The frames end at 0.3, 0.6, 0.9, 1.2 and 1.5 s. The fourth one crosses the end of the first
    // cycle and the start of the second, and has to fire both events.
    RunFrames(5);                   // 1.5 s
    EXPECT_EQ(fired, (std::vector<std::string>{"Spin:start", "Spin:middle", "Spin:end", "Spin:start",
                                               "Spin:middle"}));
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_NEAR(a.GetTransform().LocalPosition().y, 5.0f, 1e-2f);
}

TEST_F(AnimationTest, EndEventCanStartTheNextClip)
{
    auto appear = Clip("Appear", WrapMode::Once);
    Animation* animation = nullptr;
    // Added after "end" at the same time, so it fires after it. The pointer is captured by
    // reference and filled in below, before any frame runs.
    appear->AddEvent(1.0f, "chain", [&](GameObject&) { animation->Play("Disappear"); });
    Animation& a = Animated(appear);
    animation = &a;
    a.AddClip(Clip("Disappear", WrapMode::Once));
    // 75 frames are 1.5 s: one second of the first clip, then half a second of the second, enough
    // for its middle event.
    RunFrames(75);
    EXPECT_EQ(fired, (std::vector<std::string>{"Appear:start", "Appear:middle", "Appear:end",
                                               "Disappear:start", "Disappear:middle"}));
    EXPECT_TRUE(a.IsPlaying("Disappear"));
}

TEST_F(AnimationTest, PlayByNameStopAndAutoPlay)
{
    Animation& idle = Animated(Clip("Idle", WrapMode::Once), false);
    RunFrames(5);
    EXPECT_FALSE(idle.IsPlaying());
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(idle.Play("Missing"));
    EXPECT_TRUE(idle.Play("Idle"));
    // About 0.2 s, short of the middle event at 0.5 s, so only the start has fired.
    RunFrames(10);
    idle.Stop();
    const float stoppedAt = idle.GetTransform().LocalPosition().y;
    // Stopping leaves the object where it was; it neither moves on nor goes back to the start.
    RunFrames(10);
    EXPECT_FLOAT_EQ(idle.GetTransform().LocalPosition().y, stoppedAt);
    EXPECT_EQ(fired, (std::vector<std::string>{"Idle:start"}));
}

TEST_F(AnimationTest, EventDestroyingItsObjectEndsThePass)
{
    auto clip = Clip("Vanish", WrapMode::Once);
    clip->AddEvent(0.5f, "destroy", [](GameObject& root) { DestroyImmediate(root); });
    Animated(clip);
    // 60 frames are 1.2 s, past the end event at 1 s, so its absence shows that playing stopped
    // with the object.
    RunFrames(60);
    // "middle" was added first at 0.5 s, so it fires; nothing after the destruction does.
    EXPECT_EQ(fired, (std::vector<std::string>{"Vanish:start", "Vanish:middle"}));
}

TEST_F(AnimationTest, CurvesReachChildrenByPathAndFloatsByCallback)
{
    GameObject& root = GameObject::Create("Cover");
    GameObject& panel = GameObject::Create("Panel", &root.GetTransform());
    GameObject::Create("Shine", &panel.GetTransform());
    float alpha = -1.0f;
    AnimationClip clip("Fade");
    clip.SetCurve("Panel/Shine", AnimatedProperty::ScaleX, AnimationCurve::Linear(0, 1, 2, 3));
    clip.SetCurve("Panel", AnimatedProperty::EulerY, AnimationCurve::Constant(0, 2, 90));
    // A path that leads to no child must be passed over without disturbing the other curves.
    clip.SetCurve("Missing/Part", AnimatedProperty::PositionX, AnimationCurve::Constant(0, 2, 5));
    clip.SetFloatCurve("alpha", AnimationCurve::Linear(0, 1, 2, 0), [&](GameObject&, float v) { alpha = v; });
    EXPECT_FLOAT_EQ(clip.Length(), 2.0f);
    // Halfway through two seconds: the scale from 1 to 3 is 2, alpha from 1 to 0 is 0.5, and the
    // 90 degree turn about y points the panel along +x. The y scale has no curve and stays 1.
    clip.Sample(root, 1.0f);
    EXPECT_FLOAT_EQ(panel.GetTransform().Find("Shine")->LocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(panel.GetTransform().Find("Shine")->LocalScale().y, 1.0f);
    EXPECT_NEAR(panel.GetTransform().Forward().x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
}

} // namespace
