#pragma once
// Login: registers a new player (empty uuid and secret, the backend issues both) and
// refreshes a registered player's credentials and name.

#include "GameModules/Backend/ServerSimpleTask.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Game
{

struct LogInTaskRequest
{
    std::string uuid;
    std::string secret;
    std::string name;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(LogInTaskRequest, uuid, secret, name)
};

struct LogInTaskResponse
{
    std::string uuid;
    std::string secret;
    std::string name;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(LogInTaskResponse, uuid, secret, name)
};

class LogInTask final : public ServerSimpleTask<LogInTaskResponse>
{
public:
    [[nodiscard]] Engine::TypeKey Type() const override { return Engine::TypeKeyOf<LogInTask>(); }
    [[nodiscard]] std::string Hash() const override { return "LogInTask"; }
    [[nodiscard]] ServerTaskDuplicatePolicy DuplicatePolicy() const override
    {
        return ServerTaskDuplicatePolicy::DontDuplicate;
    }
    [[nodiscard]] std::string ServerFunctionName() const override { return "login"; }
    // The delegate's current uuid, secret and name.
    [[nodiscard]] std::optional<nlohmann::json> Payload() const override;
    // Stores new credentials (committing them) and a new name; refuses an answer without
    // uuid or secret.
    [[nodiscard]] bool IsValidResponse(LogInTaskResponse& data) override;
};

} // namespace Game
