/*
 * Follows a player's feedback from text to webhook: the text and the user data become a message,
 * the message becomes the one member of a JSON body, and the body is posted to a test server that
 * keeps the requests it got. The user data comes from a map in the fixture, which the sender reads
 * through a callback. Failed sends are judged by the task's result, the captured log and the
 * number of requests.
 */
#include "TarnModules/RateMe/FeedbackSender.h"

#include "Engine/Platform/Http.h"
#include "TarnModules/RateMe/RateMeDebug.h"
#include "tests/Support/TestWorld.h"
#include "tests/TarnModules/RateMe/WebhookServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <thread>

namespace
{

using namespace TarnModules::RateMe;
using Engine::LogLevel;
using namespace std::chrono_literals;

class FeedbackSenderTest : public Testing::WorldTest
{
protected:
    FeedbackSenderTest()
    {
        FeedbackSender::SetUserDataSource(
            [this](std::string_view key) -> std::optional<std::string>
            {
                if (auto it = m_userData.find(std::string(key)); it != m_userData.end())
                    return it->second;
                return std::nullopt;
            });
    }
    // The source is set by a static call and its lambda holds `this`, so it must go before
    // m_userData does; a later send would otherwise read a dead map.
    ~FeedbackSenderTest() override { FeedbackSender::SetUserDataSource({}); }

    // Runs frames (real time passing) until the task is over.
    template <class T> void Finish(const Engine::Task<T>& task, std::chrono::seconds limit = 10s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!task.IsCompleted() && std::chrono::steady_clock::now() < end)
        {
            RunFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(task.IsCompleted());
    }

    // A std::map is sorted by key, so adjust_adid_act comes first here; the message starts with
    // uuid, so its order does not come from this map.
    std::map<std::string, std::string> m_userData{
        {"uuid", "u-1"},  {"adjust_adid_act", "ad-2"},  {"device_type", "desktop"}, {"app_version", "0.1.0"},
        {"session", "7"}, {"time_spent_in_game", "120"}};
};

TEST_F(FeedbackSenderTest, MessageQuotesTheFeedbackEscapesMarkupAndListsTheExtraData)
{
    m_userData.erase("adjust_adid_act"); // a missing key still has its line
    const std::string message = FeedbackSender::BuildMessage("Fun game\nbut the <b>bot</b> & me", "SEND");
    // The mark that opens the quote stays raw, but the one put after the line break comes out
    // escaped, like the player's own markup.
    EXPECT_EQ(message, ">Fun game\n&gt;but the &lt;b&gt;bot&lt;/b&gt; &amp; me\n"
                       "\n"
                       "EXTRA DATA\n"
                       "*Button pressed*: SEND\n"
                       "*uuid*: u-1\n"
                       "*adjust_adid_act*: \n"
                       "*device_type*: desktop\n"
                       "*app_version*: 0.1.0\n"
                       "*session*: 7\n"
                       "*time_spent_in_game*: 120\n");
}

TEST_F(FeedbackSenderTest, BodyIsOneTextMemberHoldingTheMessageExactly)
{
    // Quotes, a backslash, control characters and a two-byte UTF-8 letter, which JSON must escape
    // or keep whole. The space after \x01 ends the hex escape: an e right behind it would be read
    // as one more digit.
    const std::string tricky = "say \"hi\" \\ back\ttab\r\n\x01 end \xC3\xA9";
    const std::string body = FeedbackSender::BuildBody(tricky);
    EXPECT_EQ(body.rfind("{\"text\": \"", 0), 0u);
    EXPECT_EQ(body.back(), '}');
    const nlohmann::json parsed = nlohmann::json::parse(body);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed["text"], tricky);
    // Bytes that are not UTF-8 do not break the body.
    EXPECT_TRUE(nlohmann::json::accept(FeedbackSender::BuildBody("bad \xFF byte")));
}

TEST_F(FeedbackSenderTest, TheWebhookReceivesExactlyTheBody)
{
    Testing::WebhookServer hook;
    const Engine::Task<FeedbackOutcome> task =
        FeedbackSender::Send(hook.Url(), "Great \"game\"\nmore ships", "RATE");
    Finish(task);
    EXPECT_EQ(task.Result(), FeedbackOutcome::Sent);
    const auto received = hook.Requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/services/T000/B000/secret-token");
    EXPECT_EQ(received[0].contentType, "application/json");
    // Two escapings lie on top of each other, markup first and then JSON, so the line break of the
    // text is a backslash and an n here, followed by the escaped quote mark.
    EXPECT_EQ(received[0].body,
              "{\"text\": \">Great \\\"game\\\"\\n&gt;more ships\\n\\nEXTRA DATA\\n*Button pressed*: RATE\\n"
              "*uuid*: u-1\\n*adjust_adid_act*: ad-2\\n*device_type*: desktop\\n*app_version*: 0.1.0\\n"
              "*session*: 7\\n*time_spent_in_game*: 120\\n\"}");
    EXPECT_TRUE(m_log.Contains(std::string(RateMeDebug::TAG) + "Feedback sent successfully =D"));
    for (const auto& line : m_log.Lines())
        EXPECT_EQ(line.text.find("secret-token"), std::string::npos) << line.text;
}

TEST_F(FeedbackSenderTest, NoAddressSendsNothingAndSaysSo)
{
    // The task is already over when Send returns, so no frames are run.
    const Engine::Task<FeedbackOutcome> task = FeedbackSender::Send("", "hello", "SEND");
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), FeedbackOutcome::NotSent);
    ASSERT_EQ(m_log.Lines().size(), 1u);
    EXPECT_EQ(m_log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(m_log.Lines()[0].text,
              std::string(RateMeDebug::TAG) + "Feedback not sent: no webhook address is set");
}

struct FaultCase
{
    const char* what;
    int status;
    int retryAfter;
    const char* answer;
};

// Every refusal is one warning, one request and no retry; the address never shows in the log.
TEST_F(FeedbackSenderTest, RefusalsAreOneWarningAndNoRetry)
{
    const FaultCase cases[] = {
        {"bad request", 400, 0, "invalid_payload"},
        {"forbidden", 403, 0, "invalid_token"},
        {"not found", 404, 0, "no_service"},
        {"gone", 410, 0, "channel_is_archived"},
        {"too many requests", 429, 30, "rate_limited"},
        {"server error", 500, 0, "oops"},
    };
    for (const FaultCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new server for each row starts the request count at zero. Its arguments are not in the
        // order of FaultCase: the answer comes before retryAfter.
        Testing::WebhookServer hook(c.status, c.answer, c.retryAfter);
        m_log.Clear();
        const Engine::Task<FeedbackOutcome> task = FeedbackSender::Send(hook.Url(), "text", "SEND");
        Finish(task);
        EXPECT_EQ(task.Result(), FeedbackOutcome::Failed);
        RunFrames(20); // time for a retry that must not come
        EXPECT_EQ(hook.Requests().size(), 1u);
        ASSERT_EQ(m_log.Lines().size(), 1u);
        const std::string& line = m_log.Lines()[0].text;
        EXPECT_EQ(m_log.Lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(line, std::string(RateMeDebug::TAG) +
                            "There was an error sending the feedback to Slack.\nError: HTTP error " +
                            std::to_string(c.status) + "\nResponse: " + c.answer);
    }
}

TEST_F(FeedbackSenderTest, AnUnreachableOrSlowWebhookIsOneWarning)
{
    // Unreachable: a port that was free a moment ago and has no listener now.
    std::string deadUrl;
    {
        Testing::WebhookServer closed;
        deadUrl = closed.Url();
    }
    // The limits are shared through static calls, so the old ones are kept here and put back at
    // the end.
    const Engine::HttpLimits previous = Engine::HttpClient::Limits();
    Engine::HttpLimits quick = previous;
    quick.totalSeconds = 1;
    Engine::HttpClient::SetLimits(quick);
    // It would answer 200, but only after 3 seconds, while the limit is 1 second in total, so the
    // client gives up first.
    Testing::WebhookServer slow(200, "ok", 0, 3000ms);
    for (const std::string& url : {deadUrl, slow.Url()})
    {
        SCOPED_TRACE(url);
        m_log.Clear();
        const Engine::Task<FeedbackOutcome> task = FeedbackSender::Send(url, "text", "SEND");
        Finish(task);
        EXPECT_EQ(task.Result(), FeedbackOutcome::Failed);
        ASSERT_EQ(m_log.Lines().size(), 1u);
        // Only the start is compared, as the reason after "Error: " need not be the same for a
        // dead port and a timeout.
        EXPECT_NE(m_log.Lines()[0].text.find("There was an error sending the feedback to Slack.\nError: "),
                  std::string::npos);
        EXPECT_EQ(m_log.Lines()[0].text.find("secret-token"), std::string::npos);
    }
    // The request did reach the server before the limit ended it, and the timeout brought no
    // second one.
    EXPECT_EQ(slow.Requests().size(), 1u);
    Engine::HttpClient::SetLimits(previous);
}

} // namespace
