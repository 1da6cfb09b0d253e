/*
 * Checks an event bus that counts what is sent through it before other code hears it. Listeners
 * and events are passed on to an inner bus, while the counts go to an EventDatabase under the
 * exact event type, with the name added for named sends, and are saved to the preferences.
 * Databases with the same id share their data within the process, so the fixture unloads them all
 * around each test. The last test builds the same arrangement from asset files that refer to each
 * other.
 */
#include "TarnModules/EventsManager/DatabasedEventBus.h"

#include "Engine/Platform/DataFolder.h"
#include "Engine/Scenes/Resources.h"
#include "TarnModules/EventsManager/EventBus.h"
#include "TarnModules/EventsManager/EventDatabase.h"
#include "TarnModules/EventsManager/EventsManagerDebug.h"
#include "TarnModules/EventsManager/ScriptableEventBus.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"
#include "tests/TarnModules/EventsManager/StoredPreference.h"
#include "tests/TarnModules/EventsManager/TestEvents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace
{

using namespace TarnModules::EventsManager;
using namespace TestEvents;
using Engine::LogLevel;

constexpr const char* ID = "BUS DB";

class DatabasedEventBusTest : public ::testing::Test
{
protected:
    DatabasedEventBusTest()
    {
        // The root has to point to the temporary folder before a database is created, and
        // instances of earlier tests must be gone, or their counts would be found under the same
        // id.
        Engine::DataFolder::SetRoot(m_folder.Path());
        EventDatabase::UnloadAllInstances();
        m_database = std::make_shared<EventDatabase>(ID);
        m_inner = std::make_shared<EventBus>();
        m_bus = std::make_unique<DatabasedEventBus>(m_database, m_inner);
    }
    ~DatabasedEventBusTest() override
    {
        // Unloads while the temporary folder is still the root, so that nothing of this test ends
        // up in the common one.
        EventDatabase::UnloadAllInstances();
        Engine::DataFolder::SetRoot(Testing::TestDataRoot());
    }

    // Declared first and so destroyed last, after the bus and the database that store their data
    // in it.
    Testing::ScopedTempFolder m_folder;
    Testing::LogCapture m_log;
    std::shared_ptr<EventDatabase> m_database;
    std::shared_ptr<EventBus> m_inner;
    std::unique_ptr<DatabasedEventBus> m_bus;
};

// The listener is a plain function, which the bus can find again by its address for removal. It
// cannot capture anything, so it counts in a global that each test using it sets to zero.
int g_heard = 0;
void Hear(IEvent&)
{
    ++g_heard;
}

TEST_F(DatabasedEventBusTest, CountsEachSendUnderItsExactTypeAndName)
{
    g_heard = 0;
    m_bus->AddListener<IEvent>(&Hear); // listeners go to the inner bus
    m_bus->Send(std::make_shared<ShipSunk>(true));
    m_bus->Send(std::make_shared<ShipSunk>(true));
    m_bus->SendWithName(std::make_shared<ShipSunk>(true), "Kraken");
    m_bus->Send(std::make_shared<MatchEvent>(true));
    // A listener for the base type hears all four sends, the named one included.
    EXPECT_EQ(g_heard, 4);

    EXPECT_EQ(m_bus->GetMetaData<ShipSunk>().registerCount(), 2);
    EXPECT_EQ(m_bus->GetMetaData<ShipSunk>("Kraken").registerCount(), 1);
    EXPECT_EQ(m_bus->GetMetaData<MatchEvent>().registerCount(), 1); // bubbling is not counted
    EXPECT_EQ(m_bus->GetMetaData<IEvent>().registerCount(), 0);
    EXPECT_EQ(DatabasedEventBus::GetMetaDataName<ShipSunk>("Kraken"), "Tests.Events.ShipSunk Kraken");
    // Sorted by first send, with the type and the name joined by a space. IEvent is missing
    // although its count was read above, so reading a count does not register an entry.
    EXPECT_EQ(m_database->GetAllRegisteredEvents(),
              (std::vector<std::string>{"Tests.Events.ShipSunk", "Tests.Events.ShipSunk Kraken",
                                        "Tests.Events.MatchEvent"}));

    // Every counted send was saved (no world: at once).
    const nlohmann::json stored =
        nlohmann::json::parse(*Testing::StoredPreferenceOnDisk(m_folder.Path(), "EVENT_DATABASE_BUS DB"));
    EXPECT_EQ(stored["m_serializedMetaData"].size(), 3u);

    // Clears the named entry alone; the unnamed sends of the same type keep their count of 2.
    m_bus->ResetMetaData<ShipSunk>("Kraken");
    EXPECT_EQ(m_bus->GetMetaData<ShipSunk>("Kraken").registerCount(), 0);
    EXPECT_EQ(m_bus->GetMetaData<ShipSunk>().registerCount(), 2);
    m_bus->RemoveListener<IEvent>(&Hear);
    m_bus->Send(std::make_shared<QuietEvent>());
    EXPECT_EQ(g_heard, 4);
}

// A refused event must leave no trace in the database, and each refusal shows up as two equal log
// lines. A name made of spaces is treated like an empty one.
TEST_F(DatabasedEventBusTest, InvalidSendsAreWarnedTwiceAndNotCounted)
{
    const std::string blankName =
        std::string(EventsManagerDebug::TAG) + "The event name can't be null or empty";
    const std::string nullEvent = std::string(EventsManagerDebug::TAG) + "Can't send null events";
    m_bus->SendWithName(std::make_shared<ShipSunk>(true), "   ");
    ASSERT_EQ(m_log.Lines().size(), 2u);
    EXPECT_EQ(m_log.Lines()[0].text, blankName);
    EXPECT_EQ(m_log.Lines()[1].text, blankName);
    // Emptied so that the line count and indexes below belong to the null event alone.
    m_log.Clear();
    m_bus->Send(nullptr);
    ASSERT_EQ(m_log.Lines().size(), 2u);
    EXPECT_EQ(m_log.Lines()[1].text, nullEvent);
    EXPECT_TRUE(m_database->GetAllRegisteredEvents().empty());
}

// The asset forms, read from asset files in a resources folder of the test's own.
TEST_F(DatabasedEventBusTest, AssetFormsForwardToOneBusOverTheirReferences)
{
    Testing::ScopedTempFolder resources;
    const auto write = [&](const char* name, const char* text)
    { std::ofstream(resources.Path() / name) << text; };
    // The id equals that of the fixture's database, which is what makes the two share their data
    // at the end of the test.
    write("Database.json", R"({"type": "ScriptableEventDatabase", "m_id": "BUS DB"})");
    write("Bus.json", R"({"type": "ScriptableEventBus"})");
    // References are asset names, the file names without ".json", and are looked up in the same
    // resources folder.
    write("Counted.json",
          R"({"type": "ScriptableDatabasedEventBus", "m_database": "Database", "m_eventBus": "Bus"})");
    const std::filesystem::path previousRoot = Engine::Resources::Root();
    Engine::Resources::SetRoot(resources.Path());
    // Objects already loaded from the previous root are dropped first, and the asset types are
    // registered before the first load, since loading needs them to create objects from the "type"
    // texts.
    Engine::ScriptableObjects::UnloadAll();
    RegisterEventsManagerAssetTypes();

    const auto counted = Engine::ScriptableObjects::Load<ScriptableDatabasedEventBus>("Counted");
    const auto bus = Engine::ScriptableObjects::Load<ScriptableEventBus>("Bus");
    ASSERT_TRUE(counted);
    ASSERT_TRUE(bus);
    g_heard = 0;
    bus->AddListener<IEvent>(&Hear); // on the plain bus asset the counted one forwards to
    counted->Send(std::make_shared<ShipSunk>(true));
    // Heard through `bus`, so the reference inside the counted asset and the separate load gave
    // the same object and not two copies.
    EXPECT_EQ(g_heard, 1);
    EXPECT_EQ(counted->GetMetaData<ShipSunk>().registerCount(), 1);
    // The database asset shares its id's data with plain handles.
    EXPECT_EQ(m_database->GetMetaData("Tests.Events.ShipSunk").registerCount(), 1);
    // Compares addresses, not values: both handles must reach one and the same entry, so a count
    // made through either is seen by both.
    EXPECT_EQ(&counted->database().GetMetaData("Tests.Events.ShipSunk"),
              &m_database->GetMetaData("Tests.Events.ShipSunk"));

    // Unloaded before the root goes back, so that later tests do not get objects read from this
    // temporary folder.
    Engine::ScriptableObjects::UnloadAll();
    Engine::Resources::SetRoot(previousRoot);
}

} // namespace
