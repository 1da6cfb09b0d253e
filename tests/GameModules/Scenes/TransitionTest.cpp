/*
 * Follows the cover that hides a scene change: it appears, the switch is requested once the screen
 * is covered, and it leaves after the destination becomes active. BuildCover assembles the cover
 * through the template registry, and the clips end in events that call back into
 * PinkTransitionController, so stepping frames drives the whole sequence. A finished cover is
 * destroyed, so tests that outlast it watch it through Engine::Ref, which turns false when the
 * object is gone.
 */
#include "GameModules/Scenes/Transition.h"

#include "Engine/Animation/Animation.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/Scenes/Templates.h"
#include "GameModules/Scenes/SceneController.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Game::PinkTransitionController;
using Game::Scenes;
using Game::SceneSettings;
using Game::Transition;

// Five frames for 0.1 s means 0.02 s a frame; the frame counts in the tests are this length plus
// some slack.
constexpr float CLIP_SECONDS = 0.1f; // five frames of the test world

struct PlainSettings : SceneSettings
{
};

class Destination final : public Game::SceneController<Destination, PlainSettings>
{
public:
    static constexpr const char* SCENE_NAME = "TransitionTestDestination";
};
class Overlay final : public Game::SceneController<Overlay, PlainSettings>
{
public:
    static constexpr const char* SCENE_NAME = "TransitionTestOverlay";
};
// No builder is registered for this scene, so a switch to it is refused.
class Missing final : public Game::SceneController<Missing, PlainSettings>
{
public:
    static constexpr const char* SCENE_NAME = "TransitionTestNeverRegistered";
};

// The clip's one event sits at its end and tells the controller that the phase is over. It looks
// the controller up on the animated object, so both components must be on the same root.
std::shared_ptr<Engine::AnimationClip> Clip(const char* name, bool appearing)
{
    auto clip = std::make_shared<Engine::AnimationClip>(name);
    clip->AddEvent(CLIP_SECONDS, "End",
                   [appearing](Engine::GameObject& root)
                   {
                       auto* cover = root.GetComponent<PinkTransitionController>();
                       appearing ? cover->OnAppeared() : cover->OnDisappeared();
                   });
    return clip;
}

void BuildCover(Engine::GameObject& root)
{
    auto& animation = root.AddComponent<Engine::Animation>();
    // Nothing may play until the controller asks for it; otherwise an end event could arrive for a
    // phase that was not started.
    animation.SetPlayAutomatically(false);
    auto& cover = root.AddComponent<PinkTransitionController>();
    cover.m_animation = &animation;
    cover.m_appearanceClip = Clip("In", true);
    cover.m_disappearanceClip = Clip("Out", false);
}

class TransitionTest : public Testing::WorldTest
{
protected:
    TransitionTest()
    {
        Engine::Templates::Register(PinkTransitionController::TEMPLATE_PATH, BuildCover);
        for (const char* name : {Destination::SCENE_NAME, Overlay::SCENE_NAME})
            Engine::SceneManager::Register(name,
                                           [name](Engine::Scene)
                                           {
                                               auto& object = Engine::GameObject::Create(name);
                                               // Compared as a string, since comparing the bare
                                               // pointers would test addresses and not text.
                                               if (std::string(name) == Destination::SCENE_NAME)
                                                   object.AddComponent<Destination>();
                                               else
                                                   object.AddComponent<Overlay>();
                                           });
    }
    ~TransitionTest() override
    {
        // A test may have put another builder under this path, so the working one is restored for
        // whatever runs next in the process.
        Engine::Templates::Register(PinkTransitionController::TEMPLATE_PATH, BuildCover);
    }

    // The pointers are a snapshot; stepping frames can destroy the covers behind them.
    std::vector<PinkTransitionController*> Covers()
    {
        std::vector<PinkTransitionController*> covers;
        World().FindObjectsOfType(covers, true);
        return covers;
    }
    bool IsOpen(const char* scene)
    {
        return Engine::SceneManager::Instance().GetSceneByName(scene).IsValid();
    }
    // Stricter than IsOpen: a scene loaded additively can be open without being the active one.
    bool IsActive(const char* scene)
    {
        return Engine::SceneManager::Instance().GetActiveScene().Name() == scene;
    }
};

TEST_F(TransitionTest, SwitchIsRequestedOnlyWhenCoveredAndTheCoverLeavesOnlyOnceTheSceneIsActive)
{
    Transition::SwitchTo<Destination, PlainSettings>(std::make_shared<PlainSettings>());
    ASSERT_EQ(Covers().size(), 1u);
    Engine::Ref<PinkTransitionController> cover(Covers().front());
    int framesBeforeRequest = 0;
    // Both conditions are needed, because a request can be queued and finished within a frame,
    // leaving the queue empty again. The limit of 50 ends the loop if no request comes.
    while (Scenes::NothingToShow() && !IsOpen(Destination::SCENE_NAME) && framesBeforeRequest < 50)
    {
        EXPECT_TRUE(cover->m_animation->IsPlaying("In"));
        RunFrames(1);
        ++framesBeforeRequest;
    }
    // One less than the clip's five frames, to allow for a frame of rounding.
    EXPECT_GE(framesBeforeRequest, 4) << "not before the appearance has run its length";
    ASSERT_TRUE(cover);
    while (!IsActive(Destination::SCENE_NAME))
    {
        EXPECT_FALSE(cover->m_animation->IsPlaying("Out"));
        RunFrames(1);
    }
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->m_animation->IsPlaying("Out"));
    RunFrames(8);
    EXPECT_FALSE(cover) << "gone after the disappearance";
}

TEST_F(TransitionTest, ShowAndCloseFlashesAndLeavesNothingBehind)
{
    int appeared = 0, disappeared = 0;
    PinkTransitionController& cover = Transition::ShowAndClose();
    // Hooking in after the call is early enough, since the events fire only when frames run.
    cover.onAppeared.push_back([&] { ++appeared; });
    cover.onDisappeared.push_back([&] { ++disappeared; });
    // Two clips of five frames leave four spare. The cover reference is dead after this, so only
    // the counters are read.
    RunFrames(14);
    EXPECT_EQ(appeared, 1);
    EXPECT_EQ(disappeared, 1);
    EXPECT_TRUE(Covers().empty());
}

TEST_F(TransitionTest, PopupLoadedWhileTheCoverWaitsDoesNotCloseIt)
{
    PinkTransitionController& shown = Transition::ShowAndStay();
    // Arms the cover to leave on a scene load; an overlay opening on top must not count as one.
    shown.autoCloseOnSceneLoad = true;
    Engine::Ref<PinkTransitionController> cover(&shown);
    RunFrames(6);
    const bool queued = Scenes::OpenPopup<Overlay, PlainSettings>(std::make_shared<PlainSettings>());
    ASSERT_TRUE(queued);
    RunFrames(10);
    // Without this check the test would also pass if the popup had not loaded at all.
    ASSERT_TRUE(IsOpen(Overlay::SCENE_NAME));
    ASSERT_TRUE(cover);
    EXPECT_FALSE(cover->m_animation->IsPlaying("Out"));
}

TEST_F(TransitionTest, ShowAndStayHoldsUntilToldAndSetAppearedStateShowsItCoveredAtOnce)
{
    PinkTransitionController& cover = Transition::ShowAndStay();
    // Jumps to the covered state without the clip, so nothing is playing right away.
    cover.SetAppearedState();
    EXPECT_FALSE(cover.m_animation->IsPlaying());
    Engine::Ref<PinkTransitionController> ref(&cover);
    // Four clip lengths, far longer than a cover that closed by itself would last.
    RunFrames(20);
    ASSERT_TRUE(ref);
    ref->PlayDisappearance();
    RunFrames(8);
    EXPECT_FALSE(ref);
}

TEST_F(TransitionTest, SwitchThatIsRefusedTakesTheCoverAwayAgain)
{
    Transition::SwitchTo<Missing, PlainSettings>(std::make_shared<PlainSettings>());
    // No scene will become active to release the cover, so it has to leave by itself; twenty
    // frames are twice the length of both clips.
    RunFrames(20);
    EXPECT_TRUE(Covers().empty());
    EXPECT_TRUE(m_log.Contains("TransitionTestNeverRegistered"));
}

TEST_F(TransitionTest, MissingCoverTemplateSwitchesAtOnce)
{
    // The template now builds an object without the controller, so there is no cover to wait for
    // and the switch is requested directly.
    Engine::Templates::Register(PinkTransitionController::TEMPLATE_PATH, [](Engine::GameObject&) {});
    Transition::SwitchTo<Destination, PlainSettings>(std::make_shared<PlainSettings>());
    EXPECT_TRUE(m_log.Contains("PinkTransitionCanvas"));
    RunFrames(2);
    EXPECT_TRUE(IsActive(Destination::SCENE_NAME));
    EXPECT_TRUE(Covers().empty());
}

} // namespace
