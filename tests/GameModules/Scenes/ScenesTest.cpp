/*
 * Drives scene switches, popups and additive loads through a simulated world and checks which
 * controllers come up, in what order and with which settings. The controllers here differ in their
 * static declarations, and the fixture registers builders that create an object carrying the right
 * controller when a scene loads. A controller that wakes appends a line to one shared log, so a
 * test makes requests, steps frames with RunFrames and compares the log. That log is static and
 * outlives a single test, so the fixture empties it before the test body runs.
 */
#include "GameModules/Scenes/Scenes.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Scenes/SceneManager.h"
#include "GameModules/Scenes/SceneController.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Game::SceneController;
using Game::Scenes;
using Game::SceneSettings;

// The tag travels with a request, so a log entry shows whose settings arrived and not just which
// scene came up.
struct TestSettings : SceneSettings
{
    std::string tag;
};
// Shares only the base with TestSettings, for a request whose settings don't fit the controller's
// own type.
struct OtherSettings : SceneSettings
{
};

// Every controller that comes up writes "<scene>:<tag or ->" here.
std::vector<std::string>& CameUp()
{
    // Built on the first call and handed out by reference, so controllers, fixture and tests all
    // work on the same vector.
    static std::vector<std::string> log;
    return log;
}

// Self is the concrete controller; it supplies SCENE_NAME here and is passed on to
// SceneController. The log therefore holds the controller's declared name, even when it was loaded
// under another scene name.
template <class Self> class Recording : public SceneController<Self, TestSettings>
{
public:
    // Looks at the pointer itself, because settings() fills in a default when there is none and
    // would hide the difference.
    [[nodiscard]] bool HadSettings() const { return this->m_settings != nullptr; }

protected:
    // By the time this runs, a matched request has already handed over its settings; a null
    // pointer is logged as "-".
    void OnAwake() override
    {
        CameUp().push_back(std::string(Self::SCENE_NAME) + ":" +
                           (this->m_settings ? this->m_settings->tag : "-"));
    }
};

// Marked as a start-up scene, so opening it without a request is normal and gives default settings
// without a warning.
class LobbyLike final : public Recording<LobbyLike>
{
public:
    static constexpr const char* SCENE_NAME = "TestLobby";
    static constexpr bool SCENE_START_UP = true;
};
class MatchLike final : public Recording<MatchLike>
{
public:
    static constexpr const char* SCENE_NAME = "TestMatch";
    static constexpr bool SCENE_START_UP = true;
};
// Declares neither priority nor locations, so it shows how a popup behaves on defaults.
class Popup final : public Recording<Popup>
{
public:
    static constexpr const char* SCENE_NAME = "TestPopup";
};
// Priority 5 beats the default of 0, so this popup overtakes ones that were requested earlier.
class UrgentPopup final : public Recording<UrgentPopup>
{
public:
    static constexpr const char* SCENE_NAME = "TestUrgentPopup";
    static constexpr int SCENE_POPUP_PRIORITY = 5;
};
// May open only while LobbyLike is open; until then its request waits in the queue.
class LobbyOnlyPopup final : public Recording<LobbyOnlyPopup>
{
public:
    static constexpr const char* SCENE_NAME = "TestLobbyOnlyPopup";
    using ScenePopupLocations = Game::SceneTypes<LobbyLike>;
};
class Nameless final : public Recording<Nameless>
{
public:
    static constexpr const char* SCENE_NAME = "";
};
// Has a scene name, but the fixture registers no builder under it, so a request for it is refused.
class Unbuilt final : public Recording<Unbuilt>
{
public:
    static constexpr const char* SCENE_NAME = "TestNeverRegistered";
};
// Its scene loads, but holds no controller to claim the request.
class Unclaimed final : public Recording<Unclaimed>
{
public:
    static constexpr const char* SCENE_NAME = "TestEmpty";
};

// The type and the name are separate so that one controller can serve several scenes. The builder
// keeps the bare pointer, so the text must outlive the registration; string literals and the
// SCENE_NAME constants do.
template <class T> void RegisterControllerScene(const char* name)
{
    Engine::SceneManager::Register(
        name, [name](Engine::Scene)
        { Engine::GameObject::Create(std::string(name) + "Controller").AddComponent<T>(); });
}

class ScenesTest : public Testing::WorldTest
{
protected:
    ScenesTest()
    {
        RegisterControllerScene<LobbyLike>(LobbyLike::SCENE_NAME);
        RegisterControllerScene<MatchLike>(MatchLike::SCENE_NAME);
        RegisterControllerScene<Popup>(Popup::SCENE_NAME);
        RegisterControllerScene<UrgentPopup>(UrgentPopup::SCENE_NAME);
        RegisterControllerScene<LobbyOnlyPopup>(LobbyOnlyPopup::SCENE_NAME);
        // A second scene for a controller that already has one, used by the custom name test.
        RegisterControllerScene<MatchLike>("TestMatchVariant");
        Engine::SceneManager::Register(Unclaimed::SCENE_NAME, [](Engine::Scene) {});
        CameUp().clear();
    }

    static std::shared_ptr<TestSettings> Tagged(std::string tag)
    {
        auto settings = std::make_shared<TestSettings>();
        settings->tag = std::move(tag);
        return settings;
    }

    // Expects exactly one live T. A failed ASSERT leaves only this helper, not the calling test,
    // so the test goes on with the popup still open.
    template <class T> static void ClosePopup()
    {
        std::vector<T*> found;
        Engine::World::Current().FindObjectsOfType(found);
        ASSERT_EQ(found.size(), 1u);
        found.front()->UnloadScene();
    }

    static bool IsOpen(const char* name)
    {
        return Engine::SceneManager::Instance().GetSceneByName(name).IsValid();
    }
};

TEST_F(ScenesTest, SettingsObjectReachesItsControllerAndLeavesTheQueue)
{
    auto settings = Tagged("one");
    // The pointer is kept so the controller's settings can be compared by address: it must get
    // this very object, not an equal copy.
    Scenes::SwitchTo<LobbyLike, TestSettings>(settings);
    // The request counts as pending until its controller has come up and claimed it.
    EXPECT_FALSE(Scenes::NothingToShow());
    RunFrames(1);
    std::vector<LobbyLike*> lobbies;
    World().FindObjectsOfType(lobbies);
    ASSERT_EQ(lobbies.size(), 1u);
    EXPECT_EQ(&lobbies.front()->settings(), settings.get());
    EXPECT_TRUE(Scenes::NothingToShow());
    EXPECT_EQ(CameUp(), std::vector<std::string>{"TestLobby:one"});
}

TEST_F(ScenesTest, TwoSwitchesInOneFrameLoadOldestFirstEachAfterThePreviousCameUp)
{
    Scenes::SwitchTo<LobbyLike, TestSettings>(Tagged("first"));
    Scenes::SwitchTo<MatchLike, TestSettings>(Tagged("second"));
    // Both requests are queued, but only the oldest has a load running. The second starts after
    // the first controller is up, which is why each frame below adds one log line.
    ASSERT_EQ(Scenes::manager().QueuedScenes().size(), 2u);
    EXPECT_TRUE(Scenes::manager().QueuedScenes()[0].sceneLoadingOperation.has_value());
    EXPECT_FALSE(Scenes::manager().QueuedScenes()[1].sceneLoadingOperation.has_value());
    RunFrames(1);
    EXPECT_EQ(CameUp(), std::vector<std::string>{"TestLobby:first"});
    RunFrames(1);
    EXPECT_EQ(CameUp(), (std::vector<std::string>{"TestLobby:first", "TestMatch:second"}));
    EXPECT_FALSE(IsOpen(LobbyLike::SCENE_NAME)); // a switch replaces what was open
}

TEST_F(ScenesTest, CustomSceneNameLoadsAnotherSceneForTheSameController)
{
    Scenes::SwitchTo<MatchLike, TestSettings>(Tagged("v"), "TestMatchVariant");
    RunFrames(1);
    EXPECT_TRUE(IsOpen("TestMatchVariant"));
    EXPECT_FALSE(IsOpen(MatchLike::SCENE_NAME));
    // The log says TestMatch although TestMatchVariant was loaded, because the entry comes from
    // the controller's own constant.
    EXPECT_EQ(CameUp(), std::vector<std::string>{"TestMatch:v"});
}

TEST_F(ScenesTest, PopupWaitsForAQueuedSwitchAndOpensOverIt)
{
    Scenes::SwitchTo<LobbyLike, TestSettings>(Tagged("lobby"));
    Scenes::OpenPopup<Popup, TestSettings>(Tagged("p"));
    // After one frame only the lobby is up; the popup load follows it. Were both started together,
    // the switch could sweep the popup away.
    RunFrames(1);
    EXPECT_EQ(CameUp(), std::vector<std::string>{"TestLobby:lobby"});
    RunFrames(1);
    EXPECT_EQ(CameUp(), (std::vector<std::string>{"TestLobby:lobby", "TestPopup:p"}));
    EXPECT_TRUE(IsOpen(LobbyLike::SCENE_NAME));
    EXPECT_TRUE(IsOpen(Popup::SCENE_NAME));
    EXPECT_EQ(Scenes::manager().OpenPopups(), std::vector<std::string>{"TestPopup"});
}

TEST_F(ScenesTest, WaitingPopupsShowOneAtATimeAfterTheOpenOneUnloadsHigherPriorityFirst)
{
    Scenes::SwitchTo<LobbyLike, TestSettings>(Tagged("lobby"));
    RunFrames(1);
    Scenes::OpenPopup<LobbyOnlyPopup, TestSettings>(Tagged("open"));
    RunFrames(1);
    Scenes::OpenPopup<Popup, TestSettings>(Tagged("older"));
    Scenes::OpenPopup<UrgentPopup, TestSettings>(Tagged("urgent"));
    // A popup elsewhere comes up in a single frame, so three frames would reveal one that ignored
    // the open popup.
    RunFrames(3);
    EXPECT_EQ(CameUp().back(), "TestLobbyOnlyPopup:open") << "one popup at a time";
    // With "older" at priority 0 and "urgent" at 5 waiting, this close lets "urgent" in first, and
    // "older" follows after the next close.
    ClosePopup<LobbyOnlyPopup>();
    RunFrames(3);
    EXPECT_EQ(CameUp().back(), "TestUrgentPopup:urgent");
    EXPECT_FALSE(IsOpen(LobbyOnlyPopup::SCENE_NAME));
    ClosePopup<UrgentPopup>();
    RunFrames(3);
    EXPECT_EQ(CameUp().back(), "TestPopup:older");
    // The last popup is still on screen here; only waiting requests count.
    EXPECT_TRUE(Scenes::NothingToShow());
}

TEST_F(ScenesTest, PopupsOfEqualPriorityShowInRequestOrder)
{
    Scenes::SwitchTo<LobbyLike, TestSettings>(Tagged("lobby"));
    RunFrames(1);
    Scenes::OpenPopup<Popup, TestSettings>(Tagged("a"));
    // Both popups have priority 0 and the lobby is open, so request order alone decides.
    Scenes::OpenPopup<LobbyOnlyPopup, TestSettings>(Tagged("b"));
    RunFrames(2);
    EXPECT_EQ(CameUp().back(), "TestPopup:a");
    ClosePopup<Popup>();
    RunFrames(2);
    EXPECT_EQ(CameUp().back(), "TestLobbyOnlyPopup:b");
}

TEST_F(ScenesTest, PopupWithLocationsWaitsUntilOneOfThemIsOpen)
{
    Scenes::SwitchTo<MatchLike, TestSettings>(Tagged("match"));
    RunFrames(1);
    Scenes::OpenPopup<LobbyOnlyPopup, TestSettings>(Tagged("rate"));
    RunFrames(3);
    EXPECT_EQ(CameUp(), std::vector<std::string>{"TestMatch:match"});
    // The popup is held in the queue, not dropped, and it doesn't hold up the switch to the lobby
    // requested next.
    EXPECT_FALSE(Scenes::NothingToShow());
    Scenes::SwitchTo<LobbyLike, TestSettings>(Tagged("lobby"));
    RunFrames(3);
    EXPECT_EQ(CameUp(),
              (std::vector<std::string>{"TestMatch:match", "TestLobby:lobby", "TestLobbyOnlyPopup:rate"}));
}

TEST_F(ScenesTest, ScenesOpenedDirectlyGetDefaultsWithWarningsOnlyForNonStartUpScenes)
{
    // Loading through the engine bypasses the queue, so the controller wakes with no request to
    // claim.
    [[maybe_unused]] auto load = Engine::SceneManager::Instance().LoadSceneAsync(LobbyLike::SCENE_NAME);
    RunFrames(1);
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Warning), 0);
    std::vector<LobbyLike*> lobbies;
    World().FindObjectsOfType(lobbies);
    ASSERT_EQ(lobbies.size(), 1u);
    EXPECT_TRUE(lobbies.front()->HadSettings());

    [[maybe_unused]] auto popupLoad =
        Engine::SceneManager::Instance().LoadSceneAsync(Popup::SCENE_NAME, Engine::LoadSceneMode::Additive);
    RunFrames(1);
    EXPECT_TRUE(
        m_log.Contains("[Scenes] Scene 'Popup' was not found in the scenes queue. Did you load it outside of "
                       "'Scenes' module?"));
    std::vector<Popup*> popups;
    World().FindObjectsOfType(popups);
    ASSERT_EQ(popups.size(), 1u);
    // Must be checked before settings() is called, since that call creates the default and logs
    // the second warning.
    EXPECT_FALSE(popups.front()->HadSettings());
    (void)popups.front()->settings();
    EXPECT_TRUE(m_log.Contains("Settings for 'Popup' were not set, using default value..."));
    EXPECT_TRUE(popups.front()->HadSettings());
}

TEST_F(ScenesTest, RequestsThatCannotBeShownAreRefusedAndTheCurrentSceneStays)
{
    Scenes::SwitchTo<LobbyLike, TestSettings>(Tagged("lobby"));
    RunFrames(1);
    Scenes::SwitchTo<Nameless, TestSettings>(Tagged("x"));
    EXPECT_TRUE(m_log.Contains("[Scenes] Scene controller 'Nameless' doesn't specify scene name!"));
    Scenes::SwitchTo<Unbuilt, TestSettings>(Tagged("y"));
    EXPECT_TRUE(m_log.Contains("TestNeverRegistered"));
    // Both refusals happen during the call and leave nothing queued, so the popup requested later
    // isn't stuck behind them.
    EXPECT_TRUE(Scenes::NothingToShow());
    RunFrames(2);
    EXPECT_TRUE(IsOpen(LobbyLike::SCENE_NAME));
    Scenes::OpenPopup<Popup, TestSettings>(Tagged("still works"));
    RunFrames(1);
    EXPECT_EQ(CameUp().back(), "TestPopup:still works");
}

TEST_F(ScenesTest, LoadedSceneWithoutItsControllerIsReportedAndDoesNotBlockOthers)
{
    Scenes::OpenAdditive<Unclaimed, TestSettings>(Tagged("lost"));
    RunFrames(1);
    // The additive scene has loaded, but its request was not claimed. This new request finds the
    // leftover, reports it and still goes through.
    Scenes::SwitchTo<LobbyLike, TestSettings>(Tagged("lobby"));
    EXPECT_TRUE(
        m_log.Contains("[Scenes] Scene 'Unclaimed' was already loaded but was not deleted from the queue. "
                       "Que pasa?"));
    RunFrames(1);
    EXPECT_EQ(CameUp(), std::vector<std::string>{"TestLobby:lobby"});
}

TEST_F(ScenesTest, SettingsOfAnotherTypeArriveAsNull)
{
    Scenes::SwitchTo<LobbyLike, OtherSettings>(std::make_shared<OtherSettings>());
    RunFrames(1);
    // The mismatched settings are dropped to null instead of being read as TestSettings.
    EXPECT_EQ(CameUp(), std::vector<std::string>{"TestLobby:-"});
}

TEST_F(ScenesTest, ManagerIsOneKeptObject)
{
    Game::SceneManagerWrapper& first = Scenes::manager();
    Scenes::SwitchTo<LobbyLike, TestSettings>(Tagged("a"));
    RunFrames(1);
    Scenes::SwitchTo<MatchLike, TestSettings>(Tagged("b"));
    RunFrames(1);
    // Two switches have replaced the open scenes by now, so the manager must live outside them for
    // its address to stay the same.
    EXPECT_EQ(&Scenes::manager(), &first);
    EXPECT_EQ(first.GetGameObject().Name(), "SceneManager");
}

TEST(SceneDeclarations, AbsentDeclarationsMeanDefaults)
{
    // Declaring a type records its constants under its type key, and the lookups below use only
    // that key.
    Game::SceneManagerHelpers::Declare<LobbyOnlyPopup>();
    Game::SceneManagerHelpers::Declare<UrgentPopup>();
    const Engine::TypeKey lobbyOnly = Engine::TypeKeyOf<LobbyOnlyPopup>();
    EXPECT_EQ(Game::SceneManagerHelpers::GetSceneName(lobbyOnly), "TestLobbyOnlyPopup");
    EXPECT_EQ(Game::SceneManagerHelpers::GetScenePriority(lobbyOnly), 0);
    EXPECT_FALSE(Game::SceneManagerHelpers::IsSceneStartUp(lobbyOnly));
    EXPECT_EQ(Game::SceneManagerHelpers::GetSceneLocations(lobbyOnly),
              std::vector<Engine::TypeKey>{Engine::TypeKeyOf<LobbyLike>()});
    EXPECT_TRUE(Game::SceneManagerHelpers::IsSceneStartUp(Engine::TypeKeyOf<LobbyLike>()));
    EXPECT_EQ(Game::SceneManagerHelpers::GetScenePriority(Engine::TypeKeyOf<UrgentPopup>()), 5);
    EXPECT_TRUE(Game::SceneManagerHelpers::GetSceneLocations(Engine::TypeKeyOf<UrgentPopup>()).empty());
    // A local type has a key that nothing else could have declared; the name lookup answers with
    // an empty string instead of failing.
    struct NeverDeclared
    {
    };
    EXPECT_EQ(Game::SceneManagerHelpers::GetSceneName(Engine::TypeKeyOf<NeverDeclared>()), "");
}

} // namespace
