#pragma once
// Sends the player's written feedback to a chat service's incoming webhook: one HTTP POST of
// {"text": message} as UTF-8 JSON, started at once and finished from the frame loop. Nobody
// waits for it and nothing is retried: a failure is one warning line and the feedback is
// lost. The address is a setting and is never written to the log.

#include "Engine/Async/Task.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace TarnModules::RateMe
{

enum class FeedbackOutcome
{
    Sent,    // the webhook answered 200
    NotSent, // no address is set: nothing was attempted
    Failed,  // unreachable, too slow or refused
};

class FeedbackSender
{
public:
    // The user-data keys reported with every message, in order.
    static constexpr std::string_view USER_DATA_KEYS[] = {
        "uuid", "adjust_adid_act", "device_type", "app_version", "session", "time_spent_in_game"};

    // The text form of a user-data entry, or none when the key is absent.
    using UserDataSource = std::function<std::optional<std::string>(std::string_view key)>;
    // By default the analytics module's user data (nothing before it has started).
    static void SetUserDataSource(UserDataSource source);

    // Starts the request and returns at once; the task completes when it is over.
    static Engine::Task<FeedbackOutcome> Send(std::string slackWebhookURL, std::string feedback,
                                              std::string action);

    // The message: the quoted, escaped feedback, a blank line, "EXTRA DATA" and the data lines.
    [[nodiscard]] static std::string BuildMessage(std::string_view feedback, std::string_view action);
    // {"text": <message as a JSON string>}
    [[nodiscard]] static std::string BuildBody(std::string_view message);
};

} // namespace TarnModules::RateMe
