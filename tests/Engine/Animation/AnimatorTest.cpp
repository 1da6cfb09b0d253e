/*
 * Drives a small state machine through its parameters and checks the state it lands in. Each
 * state's clip holds a different constant x scale, so the scale shows which clip is really
 * applied, apart from the state's name. Parameters take effect when a frame runs, while a direct
 * Play switches at once.
 */
#include "Engine/Animation/Animator.h"

#include "Engine/Core/GameObject.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

using namespace Engine;
using Kind = AnimatorCondition::Kind;

// An energy bar: Empty <-> Full on "HasEnoughEnergy", a "Flash" trigger from anywhere, and
// Flash back to Full once its clip has played.
class AnimatorTest : public Testing::WorldTest
{
protected:
    AnimatorTest()
    {
        auto controller = std::make_shared<AnimatorController>();
        controller->AddState("Empty", Clip(0.0f, WrapMode::Loop));
        controller->AddState("Full", Clip(1.0f, WrapMode::Loop));
        controller->AddState("Flash", Clip(2.0f, WrapMode::Once));
        controller->AddTransition({"Empty", "Full", {{Kind::If, "HasEnoughEnergy"}}});
        controller->AddTransition({"Full", "Empty", {{Kind::IfNot, "HasEnoughEnergy"}}});
        // The empty source name lets this transition start from any state.
        controller->AddTransition({"", "Flash", {{Kind::Trigger, "Flash"}}});
        // No condition, only an exit time of 1.0, which is one full length of the clip.
        controller->AddTransition({"Flash", "Full", {}, true, 1.0f});
        animator = &GameObject::Create("Bar").AddComponent<Animator>();
        animator->SetController(controller);
    }
    static std::shared_ptr<AnimationClip> Clip(float scale, WrapMode wrap)
    {
        // The clips last 0.2 s, or ten frames.
        auto clip = std::make_shared<AnimationClip>("Clip", wrap);
        clip->SetCurve("", AnimatedProperty::ScaleX, AnimationCurve::Constant(0, 0.2f, scale));
        return clip;
    }
    float Scale() const { return animator->GetTransform().LocalScale().x; }
    Animator* animator;
};

TEST_F(AnimatorTest, BoolParameterSwitchesStates)
{
    // No start state is named; the machine begins in Empty, the first one added.
    RunFrames(1);
    EXPECT_TRUE(animator->IsInState("Empty"));
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    animator->SetBool("HasEnoughEnergy", true);
    RunFrames(1);
    EXPECT_TRUE(animator->IsInState("Full"));
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    // Further frames with the bool unchanged must not move it out of Full.
    RunFrames(5);
    EXPECT_TRUE(animator->IsInState("Full"));
    animator->SetBool("HasEnoughEnergy", false);
    RunFrames(1);
    EXPECT_TRUE(animator->IsInState("Empty"));
}

TEST_F(AnimatorTest, TriggerIsConsumedAndExitTimeWaitsForTheClip)
{
    // The bool stays true throughout; without it, Full would pass straight on to Empty after the
    // flash.
    animator->SetBool("HasEnoughEnergy", true);
    animator->SetTrigger("Flash");
    RunFrames(1);
    EXPECT_TRUE(animator->IsInState("Flash"));
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
    RunFrames(5); // 0.12 s of a 0.2 s clip; the consumed trigger does not restart it
    EXPECT_TRUE(animator->IsInState("Flash"));
    // 0.12 / 0.2 is 0.6 of the clip.
    EXPECT_GT(animator->NormalizedTime(), 0.5f);
    // Ten more frames carry the time past 0.2 s, so the exit time is reached.
    RunFrames(10);
    EXPECT_TRUE(animator->IsInState("Full"));
    EXPECT_FALSE(animator->Play("Nowhere"));
    EXPECT_TRUE(animator->Play("Empty"));
    EXPECT_TRUE(animator->IsInState("Empty"));
}

} // namespace
