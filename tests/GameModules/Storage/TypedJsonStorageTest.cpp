/*
 * Tests the store that keeps typed records in memory by key and saves them as JSON through a
 * backend. GetRef creates or restores a record and holds it, Commit writes it out, and a pause
 * event on the bus saves what is held. To prove that something reached the disk, the tests drop
 * the store or make a second one over the same folder. The rest covers broken files, wrong
 * records, a full disk and a backend that cannot write.
 */
#include "GameModules/Storage/TypedJsonStorage.h"

#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Files.h"
#include "GameModules/Storage/FilePersistentStorage.h"
#include "GameModules/Storage/TextAssetPersistentStorage.h"
#include "tests/GameModules/Storage/StorageTestFixture.h"
#include "tests/GameModules/Storage/StorageTestRecords.h"

#include <gtest/gtest.h>

namespace
{

using Game::TestShip;
using Game::TypedJsonStorage;
namespace fs = std::filesystem;

class TypedJsonStorageTest : public Testing::StorageTest
{
protected:
    // Each call makes a separate store over the same folder, so a second one knows only what was
    // committed, as after a restart.
    [[nodiscard]] static std::unique_ptr<TypedJsonStorage<TestShip>> ShipsStore()
    {
        return std::make_unique<TypedJsonStorage<TestShip>>(
            std::make_shared<Game::FilePersistentStorage>("ships"), Game::JsonConverterList{});
    }
    [[nodiscard]] fs::path ShipFile(const std::string& key) const
    {
        return Engine::DataFolder::PersistentDataPath() / "ships" / (key + ".json");
    }
};

TEST_F(TypedJsonStorageTest, ExistsCreatesNothingUntilGetRef)
{
    auto store = ShipsStore();
    EXPECT_FALSE(store->Exists("2"));
    EXPECT_FALSE(fs::exists(ShipFile("2")));
    const auto ship = store->GetRef("2");
    EXPECT_EQ(ship->hullId, 0);
    EXPECT_TRUE(store->Exists("2"));
    // The same instance must come back, since edits are made through the reference and saved later
    // from the held record.
    EXPECT_EQ(store->GetRef("2"), ship);
    // GetRef fills memory only; the file appears with the first save.
    EXPECT_FALSE(fs::exists(ShipFile("2")));
}

TEST_F(TypedJsonStorageTest, CommitWritesTheFileAndANewStoreRestoresIt)
{
    {
        // The store and the reference both end with this block, so the record checked below can
        // only come from the file.
        auto store = ShipsStore();
        auto ship = store->GetRef("2");
        ship->hullId = 3;
        ship->attachments = {{0, "saw"}};
        ASSERT_TRUE(store->Commit("2", *ship));
    }
    EXPECT_TRUE(m_log.Contains("Saving file '" + ShipFile("2").string() + "'..."));
    EXPECT_EQ(nlohmann::json::parse(*Engine::Files::ReadText(ShipFile("2"))).at("hullId"), 3);

    auto store = ShipsStore();
    EXPECT_TRUE(store->Exists("2"));
    const auto ship = store->GetRef("2");
    EXPECT_EQ(ship->hullId, 3);
    ASSERT_EQ(ship->attachments.size(), 1u);
    // Exists restored once and dropped its copy; GetRef restored again.
    EXPECT_EQ(ship->restoredCalls, 1);
}

TEST_F(TypedJsonStorageTest, PauseEventSavesEveryHeldRecord)
{
    auto store = ShipsStore();
    // The returned reference is dropped at once. The store itself keeps the edited record alive
    // until the event.
    store->GetRef("0")->hullId = 1;
    store->GetRef("1")->hullId = 2;
    Game::Services::Get<Game::IEventBus>()->Post(Game::OnApplicationPaused{});
    EXPECT_TRUE(Engine::Files::Exists(ShipFile("0")));
    EXPECT_TRUE(Engine::Files::Exists(ShipFile("1")));
}

TEST_F(TypedJsonStorageTest, StoreMadeBeforeTheBusNeverSavesOnPause)
{
    // The shared pointer keeps the bus alive while its service slot is empty. Registering it again
    // does not help a store that was built without one.
    auto bus = Game::Services::GetShared<Game::IEventBus>();
    Game::Services::Set<Game::IEventBus>(nullptr);
    auto store = ShipsStore();
    Game::Services::Set<Game::IEventBus>(bus);
    store->GetRef("0")->hullId = 1;
    bus->Post(Game::OnApplicationPaused{});
    EXPECT_FALSE(Engine::Files::Exists(ShipFile("0")));
}

TEST_F(TypedJsonStorageTest, DestroyedStoreIsNoLongerCalledOnPause)
{
    // The store dies at the end of this statement. Its subscription must end with it, or Post
    // would call into a destroyed object.
    ShipsStore()->GetRef("0")->hullId = 1;
    Game::Services::Get<Game::IEventBus>()->Post(Game::OnApplicationPaused{});
    EXPECT_FALSE(Engine::Files::Exists(ShipFile("0")));
}

// The fresh record's first commit must not destroy the text it could not read.
TEST_F(TypedJsonStorageTest, BadFileGivesAFreshRecordAndIsKeptAside)
{
    ASSERT_TRUE(Engine::Files::WriteTextAtomic(ShipFile("5"), "{\"hullId\":"));
    auto store = ShipsStore();
    // Text that does not parse counts as no record, so GetRef creates one and the restore hook
    // does not run.
    EXPECT_FALSE(store->Exists("5"));
    EXPECT_EQ(store->GetRef("5")->restoredCalls, 0);
    EXPECT_TRUE(m_log.Contains("[Storage]"));
    ASSERT_TRUE(store->Commit("5"));
    EXPECT_EQ(Engine::Files::ReadText(ShipFile("5").string() + ".unreadable"), "{\"hullId\":");
}

TEST_F(TypedJsonStorageTest, MismatchAbsenceAndEraseFollowTheKey)
{
    auto store = ShipsStore();
    // A key with no held record is an ordinary failure: false and a log line.
    EXPECT_FALSE(store->Commit("9"));
    EXPECT_TRUE(m_log.Contains("Can't commit data 'TestShip' because it's absent!"));
    TestShip stranger;
    // Handing over a record that is not the one held under the key throws instead, both while the
    // key is empty and after GetRef has filled it.
    EXPECT_THROW(store->Commit("9", stranger), std::logic_error);
    (void)store->GetRef("9");
    EXPECT_THROW(store->Commit("9", stranger), std::logic_error);
    EXPECT_FALSE(Engine::Files::Exists(ShipFile("9")));

    ASSERT_TRUE(store->Commit("9"));
    EXPECT_TRUE(store->Erase("9"));
    EXPECT_FALSE(Engine::Files::Exists(ShipFile("9")));
    // A held record alone would make Exists true, so Erase must drop it from memory as well as
    // from disk.
    EXPECT_FALSE(store->Exists("9"));
}

TEST_F(TypedJsonStorageTest, FullDiskFailsTheCommitAndKeepsTheOldFile)
{
    auto store = ShipsStore();
    store->GetRef("0")->hullId = 1;
    ASSERT_TRUE(store->Commit("0"));
    // 5000 names of 20 letters make at least 100000 characters, far beyond the limit of 4096, so
    // the write is sure to fail.
    store->GetRef("0")->attachments.assign(5000, {7, std::string(20, 'a')});
    {
        Testing::ScopedFileSizeLimit fullDisk(4096);
        EXPECT_FALSE(store->Commit("0"));
        EXPECT_FALSE(store->CommitEverything());
    }
    // A new store still reads the first commit, whose record had no attachments.
    EXPECT_EQ(ShipsStore()->GetRef("0")->attachments.size(), 0u);
}

TEST_F(TypedJsonStorageTest, ReadOnlyBackendRefusesSavesWithoutThrowing)
{
    TypedJsonStorage<TestShip> store(std::make_shared<Game::TextAssetPersistentStorage>("NoSuchFolder"), {});
    store.GetRef("0")->hullId = 4;
    // Nobody takes a result from a save on pause, so the refusal shows up in the log and must not
    // escape from Post as an exception.
    EXPECT_NO_THROW(Game::Services::Get<Game::IEventBus>()->Post(Game::OnApplicationPaused{}));
    EXPECT_TRUE(m_log.Contains("Saving to text assets is not supported!"));
    EXPECT_FALSE(store.Commit("0"));
}

} // namespace
