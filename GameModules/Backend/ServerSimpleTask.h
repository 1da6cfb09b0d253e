#pragma once
// The base of every backend task: POST the payload (plus "protocol_version" 2) as JSON to
// the active environment's base address followed by the function name, then decode the
// answer into TResponse and let the task judge it. Every path marks the result finished, so
// the manager never waits for ever on an answer that arrived.

#include "Engine/Platform/Http.h"
#include "GameModules/Backend/IServerTask.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Game
{

// The shared, type-independent steps of running a task.
class ServerTaskRunner
{
public:
    // Decodes a JSON object into the response type; null when it does not fit.
    using Decode = std::function<std::shared_ptr<void>(const nlohmann::json&)>;
    // Accepts or refuses a decoded response.
    using Validate = std::function<bool(const std::shared_ptr<void>&)>;
    using Finish = std::function<void(bool success, int64_t status, std::shared_ptr<void> data)>;

    // Sends the request of `functionName` with `payload` (none: fails at once with status 0).
    static void Send(const std::string& functionName, const std::optional<nlohmann::json>& payload,
                     const std::string& responseTypeName, Decode decode, Validate validate, Finish finish);
    // Judges one answer; public for tests.
    static void HandleAnswer(const Engine::HttpResponse& response, const std::string& functionName,
                             bool verbose, const std::string& responseTypeName, const Decode& decode,
                             const Validate& validate, const Finish& finish);
};

template <class TResponse>
class ServerSimpleTask : public IServerTask, public std::enable_shared_from_this<ServerSimpleTask<TResponse>>
{
public:
    [[nodiscard]] bool IsCachingEnabled() const override { return false; }
    [[nodiscard]] std::shared_ptr<ServerTaskResult> TaskResult() const override { return m_taskResult; }
    void SetNewResultDestination(std::shared_ptr<ServerTaskResult> result) override
    {
        if (result)
            m_taskResult = std::move(result);
    }

    [[nodiscard]] virtual std::string ServerFunctionName() const = 0;
    // Judges a decoded answer; may store what it carries.
    [[nodiscard]] virtual bool IsValidResponse(TResponse& data) = 0;

    void Run() override
    {
        if (m_alreadyStarted)
            return;
        m_alreadyStarted = true;
        const std::weak_ptr<ServerSimpleTask> self = this->weak_from_this();
        ServerTaskRunner::Send(
            ServerFunctionName(), Payload(), Engine::ShortTypeNameOf<TResponse>(),
            [](const nlohmann::json& json) -> std::shared_ptr<void>
            {
                auto data = std::make_shared<TResponse>();
                json.get_to(*data);
                return data;
            },
            [self](const std::shared_ptr<void>& data)
            {
                const auto task = self.lock();
                return task && task->IsValidResponse(*std::static_pointer_cast<TResponse>(data));
            },
            [self, result = m_taskResult](bool success, int64_t status, std::shared_ptr<void> data)
            {
                // The result may have been redirected before the task ran, never after.
                const auto task = self.lock();
                const std::shared_ptr<ServerTaskResult> target = task ? task->m_taskResult : result;
                if (data)
                    target->MarkAsFinished(success, status, std::static_pointer_cast<TResponse>(data));
                else
                    target->MarkAsFinished(success, status);
            });
    }

    [[nodiscard]] bool AlreadyStarted() const noexcept { return m_alreadyStarted; }

private:
    std::shared_ptr<ServerTaskResult> m_taskResult = std::make_shared<ServerTaskResult>();
    bool m_alreadyStarted = false;
};

} // namespace Game
