#pragma once
// The outcome of one server task, shared by everyone who asked for it: whether and how it
// finished, the HTTP status (or 403 / 505 set by the manager, 0 for no request), the decoded
// response, and a bus of its own on which OnServerTaskFinished is posted once.

#include "Engine/Core/TypeInfo.h"
#include "GameModules/Frame/EventBus.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace Game
{

class ServerTaskResult;

// Posted on a result's own bus when it is marked finished.
struct OnServerTaskFinished
{
    bool success = false;
    std::shared_ptr<ServerTaskResult> result;
};

class ServerTaskResult : public std::enable_shared_from_this<ServerTaskResult>
{
public:
    using Clock = std::chrono::system_clock;

    ServerTaskResult();

    // Stores the outcome, takes the completion time and posts OnServerTaskFinished.
    template <class T> void MarkAsFinished(bool success, int64_t status, std::shared_ptr<T> data)
    {
        m_resultType = data ? Engine::TypeKeyOf<T>() : Engine::TypeKeyOf<void>();
        Finish(success, status, std::static_pointer_cast<void>(std::move(data)));
    }
    void MarkAsFinished(bool success, int64_t status)
    {
        m_resultType = Engine::TypeKeyOf<void>();
        Finish(success, status, nullptr);
    }

    // The response is a T.
    template <class T> [[nodiscard]] bool HasReceived() const noexcept
    {
        return m_result && m_resultType == Engine::TypeKeyOf<T>();
    }
    // The response as a T; null (logged as an error) when it is none or another type.
    template <class T> [[nodiscard]] std::shared_ptr<T> GetData() const
    {
        if (HasReceived<T>())
            return std::static_pointer_cast<T>(m_result);
        LogInvalidObject();
        return nullptr;
    }

    [[nodiscard]] IEventBus& EventBus() noexcept { return *m_eventBus; }
    [[nodiscard]] bool Finished() const noexcept { return m_finished; }
    [[nodiscard]] bool FinishedWithSuccess() const noexcept { return m_finishedWithSuccess; }
    [[nodiscard]] int64_t StatusCode() const noexcept { return m_status; }
    [[nodiscard]] bool ProtocolMismatch() const noexcept { return m_status == 505; }
    [[nodiscard]] Clock::time_point CreationTime() const noexcept { return m_creationTime; }
    [[nodiscard]] Clock::time_point CompletionTime() const noexcept { return m_completionTime; }
    // Completion minus creation once finished; now minus creation before.
    [[nodiscard]] Clock::duration Duration() const noexcept;

private:
    void Finish(bool success, int64_t status, std::shared_ptr<void> data);
    static void LogInvalidObject();

    bool m_finished = false;
    bool m_finishedWithSuccess = false;
    std::shared_ptr<void> m_result;
    Engine::TypeKey m_resultType = Engine::TypeKeyOf<void>();
    std::unique_ptr<DefaultEventBus> m_eventBus;
    int64_t m_status = 0;
    Clock::time_point m_creationTime;
    Clock::time_point m_completionTime;
};

} // namespace Game
