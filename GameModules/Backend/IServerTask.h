#pragma once
// One backend call: its kind, how to build its request and how to judge the answer. Tasks
// are compared by kind (their exact type).

#include "Engine/Core/TypeInfo.h"
#include "GameModules/Backend/ServerTaskDuplicatePolicy.h"
#include "GameModules/Backend/ServerTaskResult.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace Game
{

class IServerTask
{
public:
    virtual ~IServerTask() = default;

    // A successful result may be reused by later tasks of the same kind.
    [[nodiscard]] virtual bool IsCachingEnabled() const = 0;
    [[nodiscard]] virtual Engine::TypeKey Type() const = 0;
    // Identifies the task's content; used by one policy and in every log line.
    [[nodiscard]] virtual std::string Hash() const = 0;
    [[nodiscard]] virtual ServerTaskDuplicatePolicy DuplicatePolicy() const = 0;
    // The request's members as they are now; none when the task has nothing to send.
    [[nodiscard]] virtual std::optional<nlohmann::json> Payload() const = 0;
    [[nodiscard]] virtual std::shared_ptr<ServerTaskResult> TaskResult() const = 0;
    // Records the outcome in `result` instead (a replaced task's holders learn this one's).
    virtual void SetNewResultDestination(std::shared_ptr<ServerTaskResult> result) = 0;
    // Starts the call; the task must eventually mark its result finished.
    virtual void Run() = 0;
};

using ServerTaskPtr = std::shared_ptr<IServerTask>;

} // namespace Game
