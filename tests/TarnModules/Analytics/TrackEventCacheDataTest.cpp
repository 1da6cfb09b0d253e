#include "TarnModules/Analytics/TrackEventCacheData.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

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

TEST(TrackEventCacheDataTest, DamagedStoredTextStartsAnEmptyQueueWithAnError)
{
    Testing::LogCapture log;
    for (const char* damaged : {"not json", "{\"m_data\":[{\"eventName\":3}]}", "{\"m_data\":7}", "[]"})
    {
        Engine::PlayerPrefs::SetString(A::EVENTS_TO_TRACK_KEY, damaged);
        A::TrackEventCacheDataQueue queue;
        queue.Load();
        EXPECT_TRUE(queue.Empty()) << damaged;
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 4);
    EXPECT_TRUE(log.Contains("Saved data is corrupted, creating new Queue"));
}

TEST(TrackEventCacheDataTest, PastItsBoundTheOldestEventsAreDroppedWithAWarning)
{
    Testing::LogCapture log;
    A::TrackEventCacheDataQueue queue(3);
    for (const char* name : {"1", "2", "3", "4", "5"})
        queue.Enqueue(name, {}, {}, A::ETrackingEndpoint::AMPLITUDE);
    ASSERT_EQ(queue.Count(), 3u);
    EXPECT_EQ(queue.Peek().eventName, "3");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);

    ASSERT_TRUE(queue.Save());
    A::TrackEventCacheDataQueue smaller(2);
    smaller.Load();
    EXPECT_EQ(smaller.Count(), 2u);
    EXPECT_EQ(smaller.Peek().eventName, "4");
}

} // namespace
