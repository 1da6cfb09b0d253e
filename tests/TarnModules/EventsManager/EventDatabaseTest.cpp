/*
 * Exercises a database that counts how often named events were registered and when this last
 * happened, and stores the records as JSON text under one preference key. Handles with the same id
 * work on one instance in memory; Register changes it, Save hands it to the preferences, and the
 * text is read again once the instances are unloaded. The tests look at the live records, at the
 * preferences file through a separate connection, and at the captured log. In the second fixture a
 * world is running, so a save stays pending until its delay is over or a pause or quit writes it
 * out.
 */
#include "TarnModules/EventsManager/EventDatabase.h"

#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "TarnModules/EventsManager/EventsManagerDebug.h"
#include "TarnModules/EventsManager/PreferencesSaver.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"
#include "tests/TarnModules/EventsManager/StoredPreference.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{

using namespace TarnModules::EventsManager;
using Engine::LogLevel;
using Engine::PlayerPrefs;
using namespace std::chrono_literals;

constexpr const char* ID = "TEST DB";
// The preference key is a fixed prefix followed by the database id.
constexpr const char* KEY = "EVENT_DATABASE_TEST DB";

// Each test gets a data folder of its own and starts with no database loaded.
class EventDatabaseTest : public ::testing::Test
{
protected:
    EventDatabaseTest()
    {
        // The root has to point at the temporary folder before a database is opened, or the test
        // would read and write the shared test data.
        Engine::DataFolder::SetRoot(m_folder.Path());
        // Loaded instances outlive their handles, so one left by an earlier test would otherwise
        // be reused with its old records.
        EventDatabase::UnloadAllInstances();
    }
    ~EventDatabaseTest() override
    {
        EventDatabase::UnloadAllInstances();
        // Set back while m_folder still exists, since members are destroyed only after this body.
        Engine::DataFolder::SetRoot(Testing::TestDataRoot());
    }

    // A new run: the stored text is read again.
    static void Restart() { EventDatabase::UnloadAllInstances(); }

    // Returns nothing if the file can't be opened or holds no row for the key, so an absent value
    // differs from an empty one.
    [[nodiscard]] std::optional<std::string> StoredOnDisk(const std::string& key) const
    {
        return Testing::StoredPreferenceOnDisk(m_folder.Path(), key);
    }

    Testing::ScopedTempFolder m_folder;
    Testing::LogCapture m_log;
};

TEST_F(EventDatabaseTest, HandlesWithTheSameIdShareTheirData)
{
    EventDatabase a(ID);
    EventDatabase b(ID);
    EventDatabase other("OTHER");
    a.Register("Ship Sunk");
    EXPECT_EQ(b.GetMetaData("Ship Sunk").registerCount(), 1);
    EXPECT_EQ(&a.GetMetaData("Ship Sunk"), &b.GetMetaData("Ship Sunk")); // the live record
    // Looking up a name that was never registered gives a record with a count of 0, not an error.
    EXPECT_EQ(other.GetMetaData("Ship Sunk").registerCount(), 0);
}

TEST_F(EventDatabaseTest, ThreeRegistrationsAreStoredAsOneRecordAndComeBackAfterARestart)
{
    EventDatabase database(ID);
    // Taken before the first registration as a lower bound, since the exact time can't be known in
    // advance.
    const UtcTime before = UtcNow();
    database.Register("Ship Sunk");
    database.Register("Ship Sunk");
    database.Register("Ship Sunk");
    // Copied by value, so it can still be compared after the instance holding the record is
    // unloaded.
    const UtcTime third = *database.GetMetaData("Ship Sunk").lastRegister();
    EXPECT_GE(third, before);
    database.Save();

    const std::optional<std::string> stored = StoredOnDisk(KEY);
    ASSERT_TRUE(stored);
    const nlohmann::json json = nlohmann::json::parse(*stored);
    ASSERT_EQ(json.size(), 1u);
    ASSERT_EQ(json["m_serializedMetaData"].size(), 1u);
    const nlohmann::json& record = json["m_serializedMetaData"][0];
    EXPECT_EQ(record["m_name"], "Ship Sunk");
    EXPECT_EQ(record["m_registerCount"], 3);
    // The time is stored as one 64-bit number, which must be read as int64_t to keep all its
    // digits.
    EXPECT_EQ(record["m_lastRegister"].get<int64_t>(), EventMetaData::ToBinary(third));
    // Members in the stored order.
    EXPECT_EQ(stored->find("\"m_name\""), stored->find('{', 1) + 1);
    EXPECT_LT(stored->find("m_registerCount"), stored->find("m_lastRegister"));

    Restart();
    // The instance was unloaded, so this handle can get its data only from the stored text.
    EventDatabase again(ID);
    const EventMetaData& restored = again.GetMetaData("Ship Sunk");
    EXPECT_EQ(restored.registerCount(), 3);
    ASSERT_TRUE(restored.lastRegister());
    // Exact equality: the time must come back without rounding.
    EXPECT_EQ(*restored.lastRegister(), third);
    EXPECT_TRUE(m_log.Lines().empty());
}

TEST_F(EventDatabaseTest, LookedUpAndResetRecordsStayInMemoryButAreNotStored)
{
    EventDatabase database(ID);
    // The look-up creates a record in memory, which must show up neither in the list of registered
    // events nor in the stored text.
    const EventMetaData& never = database.GetMetaData("Never");
    EXPECT_EQ(never.registerCount(), 0);
    EXPECT_FALSE(never.hasBeenRegistered());
    EXPECT_FALSE(never.lastRegister());
    database.Register("Kept");
    database.Register("Reset");
    // Saved once with both records, so the later check proves that a reset record is removed from
    // the stored text and not merely never written.
    database.Save();
    EXPECT_EQ(database.GetAllRegisteredEvents(), (std::vector<std::string>{"Kept", "Reset"}));

    database.ResetMetaData("Reset");
    database.ResetMetaData("No Such Event"); // nothing to reset
    EXPECT_EQ(database.GetAllRegisteredEvents(), (std::vector<std::string>{"Kept"}));
    database.Save();
    const nlohmann::json json = nlohmann::json::parse(*StoredOnDisk(KEY));
    // Three names have been looked up or registered, but only "Kept" still has a count above 0.
    ASSERT_EQ(json["m_serializedMetaData"].size(), 1u);
    EXPECT_EQ(json["m_serializedMetaData"][0]["m_name"], "Kept");
    const EventMetaData& reset = database.GetMetaData("Reset");
    EXPECT_EQ(reset.registerCount(), 0);
    EXPECT_FALSE(reset.lastRegister());
}

TEST_F(EventDatabaseTest, SaveWritesOnlyWhenSomethingChanged)
{
    EventDatabase database(ID);
    database.Save(); // a new instance is dirty: the first save writes the empty list
    EXPECT_EQ(StoredOnDisk(KEY), R"({"m_serializedMetaData":[]})");
    // Replaces the stored text behind the database's back. If Save wrote without a change, the
    // sentinel would be lost, so its survival proves that the write was skipped.
    PlayerPrefs::SetString(KEY, "sentinel");
    PlayerPrefs::Save();
    (void)database.GetMetaData("Looked Up"); // a look-up changes nothing
    database.Save();
    EXPECT_EQ(StoredOnDisk(KEY), "sentinel");
    // Registering does count as a change, so the next save overwrites the sentinel.
    database.Register("Looked Up");
    database.Save();
    EXPECT_NE(StoredOnDisk(KEY), "sentinel");
}

TEST_F(EventDatabaseTest, ResetAllDeletesTheStoredRecordAtOnce)
{
    {
        EventDatabase database(ID);
        database.Register("A");
        database.Save();
        ASSERT_TRUE(StoredOnDisk(KEY));
        // No Save follows: the stored key itself must be gone when this call returns.
        database.ResetAllMetaData();
        EXPECT_FALSE(StoredOnDisk(KEY));
        EXPECT_EQ(database.GetMetaData("A").registerCount(), 0);
        EXPECT_TRUE(database.GetAllRegisteredEvents().empty());
    }
    // Makes the new handle load again, to show that the reset also holds for a later run.
    Restart();
    EventDatabase again(ID);
    EXPECT_EQ(again.GetMetaData("A").registerCount(), 0);
    again.Save(); // dirty after the reset: the empty list is written again
    EXPECT_EQ(StoredOnDisk(KEY), R"({"m_serializedMetaData":[]})");
}

TEST_F(EventDatabaseTest, ARecordReadBackAlwaysHasATime)
{
    // Written before the handle is created, because the text is read when the database is loaded.
    PlayerPrefs::SetString(
        KEY, R"({"m_serializedMetaData":[{"m_name":"Old","m_registerCount":2,"m_lastRegister":0}]})");
    EventDatabase database(ID);
    const EventMetaData& old = database.GetMetaData("Old");
    EXPECT_EQ(old.registerCount(), 2);
    ASSERT_TRUE(old.lastRegister());
    // Zero ticks combined with the UTC flag in bit 62 leave just the flag, so the result differs
    // from the 0 that was stored.
    EXPECT_EQ(EventMetaData::ToBinary(*old.lastRegister()), int64_t(1) << 62); // 0001-01-01, UTC
}

TEST(EventMetaDataTest, BinaryTimesAreTicksSinceYearOneWithTheUtcFlag)
{
    // 2000-01-01 00:00:00 UTC is 630822816000000000 ticks after 0001-01-01.
    const UtcTime y2k =
        std::chrono::time_point_cast<UtcTicks>(std::chrono::sys_days(std::chrono::year(2000) / 1 / 1));
    const int64_t binary = EventMetaData::ToBinary(y2k);
    // The tick count fills the low bits and the flag is set above it, so the two can be joined
    // with OR without touching each other.
    EXPECT_EQ(binary, 630822816000000000LL | (int64_t(1) << 62));
    EXPECT_EQ(EventMetaData::FromBinary(binary), y2k);
    // Adding 7 to the stored number moves the time by exactly 7 ticks, so nothing is lost to a
    // coarser unit.
    EXPECT_EQ(EventMetaData::FromBinary(binary + 7), y2k + UtcTicks(7));

    EventMetaData record("Name");
    record.OnSent();
    record.OnSent();
    EXPECT_EQ(record.registerCount(), 2);
    EXPECT_TRUE(record.hasBeenRegistered());
    // Replaces the time set by OnSent with a known one, so the text below is predictable; the
    // count stays at 2.
    record.SetLastRegister(y2k);
    EXPECT_EQ(record.ToString(),
              "name = 'Name' | registerCount = '2' | lastRegister = '2000-01-01 00:00:00 UTC'");
    // Without a time the stored value keeps what it held.
    EXPECT_EQ(record.SerializedLastRegister(), binary);
    // Clears the count and the time but not the serialized number, so that number alone doesn't
    // tell whether the record has a time.
    record.Reset();
    EXPECT_EQ(record.registerCount(), 0);
    EXPECT_FALSE(record.lastRegister());
    EXPECT_EQ(record.SerializedLastRegister(), binary);
}

TEST_F(EventDatabaseTest, BlankIdsAndNamesAreProgrammerErrors)
{
    for (const char* id : {"", "   ", "\t\n"})
    {
        SCOPED_TRACE(id);
        // Caught by hand and not with EXPECT_THROW, because the message is checked as well.
        try
        {
            EventDatabase database(id);
            // Reached only if the constructor returned normally.
            ADD_FAILURE() << "a blank id was accepted";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ(e.what(), "Please, pass in a valid id");
        }
    }
    EventDatabase database(ID);
    for (const char* name : {"", "  "})
    {
        // Neither call may create a record for a blank name; both throw, even though GetMetaData
        // is only a look-up.
        EXPECT_THROW(database.Register(name), std::invalid_argument);
        EXPECT_THROW((void)database.GetMetaData(name), std::invalid_argument);
    }
}

// Stored text that can't be read: the database starts empty with one warning, and the next
// save replaces the damaged text.
TEST_F(EventDatabaseTest, DamagedStoredTextStartsEmptyWithAWarning)
{
    // One bad record spoils the whole text: where a good "A" is followed by a record without a
    // name, "A" must not survive either. Counts are checked for sign, type and range: -4, "1" and
    // 1.5 are refused, and so is 4294967296, which is 2^32 and needs more than 32 bits.
    const char* damaged[] = {
        "not json at all",
        R"({"m_serializedMetaData":[{"m_name":"A","m_registerCount":1,"m_lastRegister":)", // cut short
        "[]",
        R"({"other":[]})",
        R"({"m_serializedMetaData":{}})",
        R"({"m_serializedMetaData":[3]})",
        R"({"m_serializedMetaData":[{"m_name":"A","m_registerCount":1,"m_lastRegister":5},{"m_registerCount":1}]})",
        R"({"m_serializedMetaData":[{"m_name":"","m_registerCount":1,"m_lastRegister":5}]})",
        R"({"m_serializedMetaData":[{"m_name":"A","m_registerCount":-4,"m_lastRegister":5}]})",
        R"({"m_serializedMetaData":[{"m_name":"A","m_registerCount":"1","m_lastRegister":5}]})",
        R"({"m_serializedMetaData":[{"m_name":"A","m_registerCount":1.5,"m_lastRegister":5}]})",
        R"({"m_serializedMetaData":[{"m_name":"A","m_registerCount":4294967296,"m_lastRegister":5}]})",
    };
    for (const char* text : damaged)
    {
        SCOPED_TRACE(text);
        // Without this the instance from the previous round would stay loaded and the new text
        // would never be read.
        Restart();
        m_log.Clear();
        PlayerPrefs::SetString(KEY, text);
        EventDatabase database(ID);
        EXPECT_TRUE(database.GetAllRegisteredEvents().empty());
        EXPECT_EQ(database.GetMetaData("A").registerCount(), 0);
        ASSERT_EQ(m_log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(
            m_log.Contains(std::string(EventsManagerDebug::TAG) + "The stored event database \"TEST DB\""));
        database.Register("B");
        database.Save();
        const nlohmann::json json = nlohmann::json::parse(*StoredOnDisk(KEY));
        // "B" comes first, so the damaged text was replaced and not extended.
        EXPECT_EQ(json["m_serializedMetaData"][0]["m_name"], "B");
    }
}

TEST_F(EventDatabaseTest, ARecordStoredTwiceKeepsTheFirst)
{
    PlayerPrefs::SetString(KEY, R"({"m_serializedMetaData":[)"
                                R"({"m_name":"A","m_registerCount":2,"m_lastRegister":5},)"
                                R"({"m_name":"A","m_registerCount":9,"m_lastRegister":5}]})");
    EventDatabase database(ID);
    // The first count stays: it is neither overwritten with 9 nor added up to 11. Unlike damaged
    // text, a duplicate costs only the repeated record, though it also leaves one warning.
    EXPECT_EQ(database.GetMetaData("A").registerCount(), 2);
    EXPECT_EQ(m_log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(m_log.Contains("holds \"A\" twice"));
}

// Inside a running world the writes of one frame reach the disk together at its end; a pause
// writes what is pending at once.
class EventDatabaseInWorldTest : public Testing::WorldTest
{
protected:
    EventDatabaseInWorldTest()
    {
        Engine::DataFolder::SetRoot(m_folder.Path());
        EventDatabase::UnloadAllInstances();
        // Runs a frame so that the world is already going when a test opens its database.
        RunFrames(1);
    }
    ~EventDatabaseInWorldTest() override
    {
        // The delay is shared by all tests, so one that changed it must not slow down or speed up
        // the next.
        PreferencesSaver::SetWriteDelay(PreferencesSaver::DEFAULT_WRITE_DELAY_SECONDS);
        EventDatabase::UnloadAllInstances();
        Engine::DataFolder::SetRoot(Testing::TestDataRoot());
    }
    // Returns -1 if nothing is stored under the key, 0 if there is text without this name, and
    // otherwise the stored count, so "not written yet" can't be mistaken for "not registered".
    [[nodiscard]] int StoredCount(const std::string& name)
    {
        const std::optional<std::string> text = Testing::StoredPreferenceOnDisk(m_folder.Path(), KEY);
        if (!text)
            return -1;
        const nlohmann::json json = nlohmann::json::parse(*text);
        for (const auto& record : json["m_serializedMetaData"])
            if (record["m_name"].get<std::string>() == name)
                return record["m_registerCount"];
        return 0;
    }
    Testing::ScopedTempFolder m_folder;
};

TEST_F(EventDatabaseInWorldTest, WritesAreJoinedAndReachTheDiskOnceTheDelayIsOver)
{
    // Long enough for the two frames below to end before it is over, and short enough to wait out
    // in a test.
    PreferencesSaver::SetWriteDelay(0.2);
    EventDatabase database(ID);
    // Five saves in a row must end in a single stored state with a count of 5.
    for (int i = 0; i < 5; ++i)
    {
        database.Register("Shot");
        database.Save();
    }
    RunFrames(2);
    EXPECT_EQ(StoredCount("Shot"), -1); // not yet on disk
    EXPECT_TRUE(PreferencesSaver::HasPendingSave());
    // 250 ms is more than the 0.2 s delay. Waiting alone writes nothing; the frame that follows
    // carries out the pending write.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    RunFrames(1);
    EXPECT_EQ(StoredCount("Shot"), 5);
    EXPECT_FALSE(PreferencesSaver::HasPendingSave());
}

TEST_F(EventDatabaseInWorldTest, APauseWritesWhatIsPending)
{
    EventDatabase database(ID);
    RunFrames(2); // the saver object is up and running
    database.Register("Shot");
    database.Save();
    // No frame has run since Save, so the text is still pending; this makes sure that it is the
    // pause that writes it.
    EXPECT_EQ(StoredCount("Shot"), -1);
    World().NotifyApplicationPause(true);
    EXPECT_EQ(StoredCount("Shot"), 1);
}

TEST_F(EventDatabaseInWorldTest, AQuitWritesWhatIsPending)
{
    EventDatabase database(ID);
    RunFrames(2);
    database.Register("Shot");
    database.Save();
    // No frame runs between Save and this call, so the quit itself has to write the pending text.
    World().NotifyApplicationQuit();
    EXPECT_EQ(StoredCount("Shot"), 1);
}

} // namespace
