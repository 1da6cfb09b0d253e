/*
 * Turns a player's feedback into a chat message and posts it to a webhook. Send calls
 * BuildMessage, which quotes the text and adds the user data, then BuildBody, which wraps the
 * result in JSON, and suspends until the HTTP response arrives. The source of the user data is one
 * function shared by all messages, replaceable through SetUserDataSource.
 */
#include "TarnModules/RateMe/FeedbackSender.h"

#include "Engine/Platform/Http.h"
#include "TarnModules/Analytics/AnalyticsModule.h"
#include "TarnModules/RateMe/RateMeDebug.h"

#include <nlohmann/json.hpp>

namespace TarnModules::RateMe
{
namespace
{

std::optional<std::string> AnalyticsUserData(std::string_view key)
{
    // Before the analytics module has started there is no user data to report.
    if (!Analytics::AnalyticsModule::IsInitialized())
        return std::nullopt;
    const Analytics::AnalyticsValue* value = Analytics::AnalyticsModule::GetAllUserData().Find(key);
    if (!value)
        return std::nullopt;
    return Analytics::ToText(*value);
}

FeedbackSender::UserDataSource& Source()
{
    // Created on first use, and returned by reference so that SetUserDataSource can replace it.
    static FeedbackSender::UserDataSource source = &AnalyticsUserData;
    return source;
}

// Every line break is followed by ">" (a quote block in the chat), then the markup
// characters are escaped; the ">" added after inner line breaks is escaped too.
std::string QuoteFeedback(std::string_view feedback)
{
    std::string quoted;
    for (const char c : feedback)
    {
        quoted += c;
        if (c == '\n')
            quoted += '>';
    }
    std::string escaped = ">";
    // A single pass over the quoted text, so the ampersands that the escapes bring in are not
    // escaped again.
    for (const char c : quoted)
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    return escaped;
}

} // namespace

void FeedbackSender::SetUserDataSource(UserDataSource source)
{
    // An empty function restores the default, so BuildMessage can call the source without testing
    // it.
    Source() = source ? std::move(source) : UserDataSource(&AnalyticsUserData);
}

std::string FeedbackSender::BuildMessage(std::string_view feedback, std::string_view action)
{
    std::string message = QuoteFeedback(feedback);
    message += "\n\nEXTRA DATA\n";
    message.append("*Button pressed*: ").append(action).append("\n");
    for (const std::string_view key : USER_DATA_KEYS)
    {
        // A missing value still gets its line, with nothing after the colon, so each message has
        // the same lines in the same order.
        const std::optional<std::string> value = Source()(key);
        message.append("*").append(key).append("*: ").append(value.value_or("")).append("\n");
    }
    return message;
}

std::string FeedbackSender::BuildBody(std::string_view message)
{
    // Bytes that are not UTF-8 become U+FFFD instead of failing the whole message.
    const std::string text =
        nlohmann::json(std::string(message)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The dumped text already carries its quotes and escapes, so it is inserted as it is.
    return "{\"text\": " + text + "}";
}

// The strings are taken by value: they live in the coroutine's frame, so the caller need not keep
// its own while the request runs.
Engine::Task<FeedbackOutcome> FeedbackSender::Send(std::string slackWebhookURL, std::string feedback,
                                                   std::string action)
{
    if (slackWebhookURL.empty())
    {
        RateMeDebug::LogWarning("Feedback not sent: no webhook address is set");
        co_return FeedbackOutcome::NotSent;
    }
    Engine::HttpRequest request;
    request.method = "POST";
    request.url = std::move(slackWebhookURL);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = BuildBody(BuildMessage(feedback, action));
    const Engine::HttpResponse response = co_await Engine::Http::Send(std::move(request));
    if (!response.networkError && !response.httpError)
    {
        RateMeDebug::Log("Feedback sent successfully =D");
        co_return FeedbackOutcome::Sent;
    }
    // A response without error text is described by its status, such as "HTTP status 404".
    const std::string error =
        response.error.empty() ? "HTTP status " + std::to_string(response.status) : response.error;
    // A long error page would flood the log: its start says enough.
    constexpr size_t MAX_LOGGED_RESPONSE = 300;
    std::string body = response.body.substr(0, MAX_LOGGED_RESPONSE);
    // The dots mark a cut: a body of 300 bytes is logged whole, one of 301 loses its last byte.
    if (response.body.size() > MAX_LOGGED_RESPONSE)
        body += "...";
    RateMeDebug::LogWarning("There was an error sending the feedback to Slack.\nError: " + error +
                            "\nResponse: " + body);
    co_return FeedbackOutcome::Failed;
}

} // namespace TarnModules::RateMe
