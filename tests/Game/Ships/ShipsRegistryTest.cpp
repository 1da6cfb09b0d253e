/*
 * Checks how player and enemy ships are loaded, repaired, handed out and saved, with the data
 * folder moved to a temporary place. A player ship comes from its own file if that can be read and
 * otherwise from the built-in asset; the record handed out is live, so tests change it in place
 * and then commit. Restarts are played by building another registry over the same folder. The data
 * root and the event bus are global, so the fixture sets both before a registry is built and
 * undoes them afterwards.
 */
#include "Game/Ships/ShipsRegistry.h"

#include "Engine/Platform/DataFolder.h"
#include "Engine/Scenes/Resources.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Game;

namespace
{

class ShipsRegistryTest : public Testing::WorldTest
{
protected:
    ShipsRegistryTest()
    {
        m_previousRoot = Engine::DataFolder::Root();
        m_root = std::filesystem::temp_directory_path() /
                 ("naval-registry-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        Engine::DataFolder::SetRoot(m_root);
        m_config = std::make_shared<ShipsConfig>();
        m_config->shipsDeckSize = 4;
        // Ids are checked against these counts, so hulls 0 to 2 and parts 0 to 3 are valid; the
        // entries themselves can stay at their defaults.
        m_config->hulls.resize(3);
        m_config->attachments.resize(4);
        // Some tests post OnApplicationPaused, and the bus has to be in place before a registry
        // that should hear it.
        Services::Set<IEventBus>(std::make_shared<DefaultEventBus>(false));
    }
    ~ShipsRegistryTest() override
    {
        Services::Set<IEventBus>(nullptr);
        Engine::DataFolder::SetRoot(m_previousRoot);
        std::filesystem::remove_all(m_root);
    }

    std::filesystem::path ShipFile(int id) const
    {
        return Engine::DataFolder::PersistentDataPath() / "ships" / (std::to_string(id) + ".json");
    }
    void WriteShipFile(int id, const std::string& text) const
    {
        // An output stream creates a file but no folders. The temporary stream closes at the end
        // of its statement, so the text is complete when a registry reads it.
        std::filesystem::create_directories(ShipFile(id).parent_path());
        std::ofstream(ShipFile(id)) << text;
    }
    static std::string ReadText(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string ReadShipFile(int id) const { return ReadText(ShipFile(id)); }
    static nlohmann::json BuiltIn(const std::string& prefix, int id)
    {
        // Expected values come from the built-in asset itself, so a redesigned ship needs no
        // change here. The asset must exist, as the result is dereferenced unchecked.
        return *Engine::Resources::LoadJson(prefix + "/" + std::to_string(id));
    }

    std::filesystem::path m_root, m_previousRoot;
    std::shared_ptr<ShipsConfig> m_config;
};

TEST_F(ShipsRegistryTest, FreshInstallHandsOutDefaultsAndCommitMakesThemThePlayersOwn)
{
    {
        // The inner scope ends this registry before the next is built, so the second can know the
        // change only from disk.
        ShipsRegistry registry(m_config);
        auto ship = registry.GetPlayerShip(0);
        EXPECT_EQ(nlohmann::json(*ship), BuiltIn("PlayerShips", 0));
        EXPECT_FALSE(std::filesystem::exists(ShipFile(0))) << "nothing is written before a commit";
        ship->attachments.push_back({2, 1});
        EXPECT_TRUE(registry.CommitShipChanges());
    }
    ShipsRegistry restarted(m_config);
    auto ship = restarted.GetPlayerShip(0);
    ASSERT_EQ(ship->attachments.size(), BuiltIn("PlayerShips", 0)["attachments"].size() + 1);
    EXPECT_EQ(ship->attachments.back().attachmentId, 2);
    EXPECT_EQ(ship->attachments.back().slotId, 1);
    // The built-in text is never changed.
    EXPECT_EQ(nlohmann::json(*ShipsRegistry(m_config).GetEnemyShip(0)), BuiltIn("EnemyShips", 0));
}

TEST_F(ShipsRegistryTest, SameShipNumberGivesTheSameLiveRecord)
{
    ShipsRegistry registry(m_config);
    // Compares addresses, not contents: an edit made through one pointer has to be the one that a
    // later commit writes.
    EXPECT_EQ(registry.GetPlayerShip(1).get(), registry.GetPlayerShip(1).get());
    EXPECT_EQ(registry.GetPlayerShips()[1].get(), registry.GetPlayerShip(1).get());
    EXPECT_EQ(registry.GetEnemyShips()[2].get(), registry.GetEnemyShip(2).get());
}

TEST_F(ShipsRegistryTest, FleetsHoldTheDeckSizeInOrder)
{
    ShipsRegistry registry(m_config);
    const auto enemies = registry.GetEnemyShips();
    ASSERT_EQ(enemies.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nlohmann::json(*enemies[static_cast<size_t>(i)]), BuiltIn("EnemyShips", i)) << i;
}

TEST_F(ShipsRegistryTest, BadHullIdIsRepairedOnceWithAWarning)
{
    WriteShipFile(0, R"({"hullId": 99, "attachments": [{"attachmentId": -1, "slotId": 1}]})");
    ShipsRegistry registry(m_config);
    auto ship = registry.GetPlayerShip(0);
    EXPECT_EQ(ship->hullId, 0);
    ASSERT_EQ(ship->attachments.size(), 1u);
    EXPECT_EQ(ship->attachments[0].attachmentId, 0);
    EXPECT_EQ(ship->attachments[0].slotId, 1) << "slots are left alone";
    (void)registry.GetPlayerShip(0);
    // The ship was fetched twice above; a count of one each shows that the repaired record is kept
    // and not repaired again.
    int hullWarnings = 0, attachmentWarnings = 0;
    for (const auto& line : m_log.Lines())
    {
        hullWarnings += line.text == "Ship has an invalid hull ID: 99. Resetting it to 0..." ? 1 : 0;
        attachmentWarnings +=
            line.text == "Ship attachment has an invalid attachment ID: -1. Resetting it to 0..." ? 1 : 0;
    }
    EXPECT_EQ(hullWarnings, 1);
    EXPECT_EQ(attachmentWarnings, 1);
}

// Whatever the reader refuses is still the player's work: it is kept next to the file, each
// copy under a name of its own, and the default ship takes the number's place.
TEST_F(ShipsRegistryTest, UnreadableCustomFileIsKeptAsideAndTheDefaultTakesItsPlace)
{
    // In order: no JSON at all, a text cut short, a trailing comma, a hull id of the wrong type,
    // and an array where an object belongs. The first three fail in parsing, the last two in
    // conversion.
    const char* refused[] = {
        "{ this is not json",
        R"({"hullId":1,"attachments":[{"attachmentId":2,)",
        R"({"hullId":1,"attachments":[],})",
        R"({"hullId":"2","attachments":[]})",
        R"([{"hullId":1}])",
    };
    const std::filesystem::path folder = ShipFile(2).parent_path();
    for (size_t i = 0; i < std::size(refused); ++i)
    {
        SCOPED_TRACE(refused[i]);
        WriteShipFile(2, refused[i]);
        ShipsRegistry registry(m_config);
        auto ship = registry.GetPlayerShip(2);
        EXPECT_EQ(nlohmann::json(*ship), BuiltIn("PlayerShips", 2));
        EXPECT_TRUE(registry.CommitShipChanges());
        EXPECT_EQ(nlohmann::json::parse(ReadShipFile(2)), BuiltIn("PlayerShips", 2));
        // The folder is not emptied between passes, so the names count up: 2.json.unreadable, then
        // 2.json.unreadable.2, and so on to .5.
        const std::string aside =
            "2.json.unreadable" + (i == 0 ? std::string() : "." + std::to_string(i + 1));
        EXPECT_EQ(ReadText(folder / aside), refused[i]) << aside;
    }
}

TEST_F(ShipsRegistryTest, FileThatCannotBeReadIsNeverWrittenOver)
{
    const std::string edited = R"({"hullId":2,"attachments":[{"attachmentId":3,"slotId":1}]})";
    WriteShipFile(1, edited);
    {
        // The checks further down read the file, so the fault has to end with this scope.
        Testing::ScopedUnreadableFile unreadable(ShipFile(1));
        ShipsRegistry registry(m_config);
        auto ship = registry.GetPlayerShip(1);
        EXPECT_EQ(nlohmann::json(*ship), BuiltIn("PlayerShips", 1)) << "something to play with";
        // Makes the live record differ from the file, so a write by the commit or by the pause
        // below would show in the text.
        ship->hullId = 0;
        EXPECT_FALSE(registry.CommitShipChanges()) << "the failure is reported";
        Services::Get<IEventBus>()->Post(OnApplicationPaused{});
    }
    EXPECT_EQ(ReadShipFile(1), edited);
    // Counts the folder's entries; a copy set aside would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ShipFile(1).parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "1.json only: nothing was moved aside";
}

TEST_F(ShipsRegistryTest, MembersThisVersionDoesNotKnowAreWrittenBack)
{
    // The unknown members are a plain value and a nested object. Changing hullId below gives the
    // commit something to write, so the file cannot just be the old text.
    WriteShipFile(0, R"({"hullId":1,"paint":"red","attachments":[{"attachmentId":2,"slotId":0}],)"
                     R"("crew":{"captain":"Ada"}})");
    ShipsRegistry registry(m_config);
    registry.GetPlayerShip(0)->hullId = 2;
    ASSERT_TRUE(registry.CommitShipChanges());
    const nlohmann::json written = nlohmann::json::parse(ReadShipFile(0));
    EXPECT_EQ(written["hullId"], 2);
    EXPECT_EQ(written["paint"], "red");
    EXPECT_EQ(written["crew"], nlohmann::json({{"captain", "Ada"}}));
    EXPECT_EQ(written["attachments"], nlohmann::json::parse(R"([{"attachmentId":2,"slotId":0}])"));
}

// Start-up refuses such a catalogue; a repair against it says what is wrong instead of
// "resetting" hull 0 to 0.
TEST_F(ShipsRegistryTest, RepairAgainstAnEmptyCatalogueNamesTheCatalogue)
{
    m_config->hulls.clear();
    ShipsRegistry registry(m_config);
    auto ship = registry.GetEnemyShip(0);
    EXPECT_TRUE(m_log.Contains("The ship catalogue has 0 hulls and 4 attachments"));
    EXPECT_FALSE(m_log.Contains("invalid hull ID")) << "hull 0 is no fault of the ship";
    EXPECT_EQ(nlohmann::json(*ship), BuiltIn("EnemyShips", 0)) << "left as it was";
}

TEST_F(ShipsRegistryTest, MissingBuiltInShipIsAFreshHullZeroShip)
{
    m_config->shipsDeckSize = 6;
    ShipsRegistry registry(m_config);
    auto ship = registry.GetEnemyShip(5);
    EXPECT_EQ(ship->hullId, 0);
    EXPECT_TRUE(ship->attachments.empty());
}

TEST_F(ShipsRegistryTest, PauseWritesHandedOutPlayerShips)
{
    ShipsRegistry registry(m_config);
    (void)registry.GetPlayerShips();
    // No commit is called: handing the ships out and posting the event is enough for all four
    // files to appear, though no ship was edited.
    Services::Get<IEventBus>()->Post(OnApplicationPaused{});
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::filesystem::exists(ShipFile(i))) << i;
}

} // namespace
