/*
 * Checks how events waiting to be sent are kept on disk. A record turns event values into text,
 * and the queue writes its records to a log of JSON lines from which a later queue continues.
 * Opening also skips damaged lines, takes over a queue stored in the player preferences, and
 * applies the size bound, so the tests open the same log again to see what a new run would find.
 */
#include "TarnModules/Analytics/TrackEventCacheData.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

namespace A = TarnModules::Analytics;

TEST(TrackEventCacheDataTest, ValuesComeBackAsTheirTextsAndNullStaysNull)
{
    A::AnalyticsDictionary data;
    data.Add("int", int32_t(5));
    data.Add("yes", true);
    data.Add("no", false);
    data.Add("float", 1.5);
    data.Add("text", std::string("x"));
    data.Add("null", std::monostate{});
    A::TrackEventCacheData record;
    // Fill stores keys and values as text and ReadEventData builds a dictionary from them. The
    // original types are lost: a number or bool returns as a string, and just null keeps its own
    // form.
    record.Fill("E", data, {}, A::ETrackingEndpoint::ADJUST);
    A::AnalyticsDictionary back;
    record.ReadEventData(back);
    ASSERT_EQ(back.Size(), 6u);
    EXPECT_EQ(std::get<std::string>(*back.Find("int")), "5");
    EXPECT_EQ(std::get<std::string>(*back.Find("yes")), "True");
    EXPECT_EQ(std::get<std::string>(*back.Find("no")), "False");
    EXPECT_EQ(std::get<std::string>(*back.Find("float")), "1.5");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*back.Find("null")));
    EXPECT_EQ(back[0].first, "int") << "order kept";
}

// Removes what an earlier run left and returns the path without creating the folder, so opening a
// queue has to work where nothing exists yet.
std::filesystem::path FreshLog(const char* name)
{
    const std::filesystem::path folder = Testing::TestDataRoot() / name;
    std::filesystem::remove_all(folder);
    return folder / "pending-events.jsonl";
}

TEST(TrackEventCacheDataTest, TheQueueComesBackFromItsLogAndDamagedLinesAreSkipped)
{
    const std::filesystem::path log = FreshLog("queue-log");
    std::vector<std::string> ids;
    {
        A::TrackEventCacheDataQueue queue;
        queue.Open(log);
        for (const char* name : {"1", "2", "3"})
        {
            queue.Enqueue(name, {}, {}, A::ETrackingEndpoint::AMPLITUDE);
            ids.push_back(queue.Count() == 1 ? queue.Peek().insertId : "");
        }
        queue.Dequeue();
        EXPECT_TRUE(queue.Save());
    } // as a process killed here would leave it
    // Appends the start of a record without its end, as a write cut off halfway leaves it. The
    // whole lines before it must still be read.
    std::ofstream(log, std::ios::app) << "{\"queued\":{\"eventName\":\"cut";
    Testing::LogCapture capture;
    A::TrackEventCacheDataQueue reopened;
    reopened.Open(log);
    // Three were queued and "1" was taken out before closing, so the removal has to be in the log
    // as well.
    ASSERT_EQ(reopened.Count(), 2u);
    EXPECT_EQ(reopened.Peek().eventName, "2");
    EXPECT_TRUE(capture.Contains("1 damaged lines of the pending events are skipped"));
    reopened.Dequeue();
    reopened.Dequeue();
    EXPECT_EQ(std::filesystem::file_size(log), 0u) << "an empty queue empties its log";
}

TEST(TrackEventCacheDataTest, AQueueStoredTheOlderWayIsTakenOverOnceAndDamagedTextStartsEmpty)
{
    Testing::LogCapture log;
    // Here too keys and values are lists matched by position. The record has no insert id, so
    // taking it over must give it one, and its endPoint 3 is read as ADJUST.
    Engine::PlayerPrefs::SetString(
        A::EVENTS_TO_TRACK_KEY,
        R"({"m_data":[{"eventName":"OLD","m_eventDataKeys":["level"],"m_eventDataValues":["3"],"m_userDataKeys":[],"m_userDataValues":[],"endPoint":3}]})");
    A::TrackEventCacheDataQueue queue;
    queue.Open(FreshLog("queue-import"));
    ASSERT_EQ(queue.Count(), 1u);
    EXPECT_EQ(queue.Peek().endPoint, A::ETrackingEndpoint::ADJUST);
    EXPECT_FALSE(queue.Peek().insertId.empty());
    // The key is removed once its events are in the log; if it stayed, the next start would queue
    // them a second time.
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(A::EVENTS_TO_TRACK_KEY));

    // Text that is no JSON, a name of the wrong type, a list that is a number, and a root that is
    // no object: each must give an empty queue and one logged error, four in all.
    for (const char* damaged : {"not json", "{\"m_data\":[{\"eventName\":3}]}", "{\"m_data\":7}", "[]"})
    {
        Engine::PlayerPrefs::SetString(A::EVENTS_TO_TRACK_KEY, damaged);
        A::TrackEventCacheDataQueue fresh;
        fresh.Open(FreshLog("queue-damaged"));
        EXPECT_TRUE(fresh.Empty()) << damaged;
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 4);
    EXPECT_TRUE(log.Contains("Saved data is corrupted, creating new Queue"));
}

TEST(TrackEventCacheDataTest, PastItsBoundTheOldestEventsAreDroppedWithAWarning)
{
    Testing::LogCapture log;
    const std::filesystem::path path = FreshLog("queue-bound");
    {
        A::TrackEventCacheDataQueue queue(3);
        queue.Open(path);
        for (const char* name : {"1", "2", "3", "4", "5"})
            queue.Enqueue(name, {}, {}, A::ETrackingEndpoint::AMPLITUDE);
        ASSERT_EQ(queue.Count(), 3u);
        EXPECT_EQ(queue.Peek().eventName, "3");
        // One warning for each dropped event: "4" pushes out "1" and "5" pushes out "2".
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);
    }
    // The bound holds on opening too: the log has "3", "4" and "5", so a queue for two drops "3".
    A::TrackEventCacheDataQueue smaller(2);
    smaller.Open(path);
    EXPECT_EQ(smaller.Count(), 2u);
    EXPECT_EQ(smaller.Peek().eventName, "4");
}

} // namespace
