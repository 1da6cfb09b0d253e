/*
 * Records a task's outcome and announces it on the result's own bus. Both MarkAsFinished overloads
 * set the type key and then end in Finish.
 */
#include "GameModules/Backend/ServerTaskResult.h"

#include "Engine/Core/Log.h"

namespace Game
{

ServerTaskResult::ServerTaskResult()
    : m_eventBus(std::make_unique<DefaultEventBus>(false)), m_creationTime(Clock::now()),
      m_completionTime(m_creationTime)
{
}

// Grows with each call until Finish freezes it: created at 10 s and finished at 12 s, it stays 2
// s.
ServerTaskResult::Clock::duration ServerTaskResult::Duration() const noexcept
{
    return (m_finished ? m_completionTime : Clock::now()) - m_creationTime;
}

void ServerTaskResult::Finish(bool success, int64_t status, std::shared_ptr<void> data)
{
    // The outcome is stored in full before posting, so handlers already read the finished state.
    m_result = std::move(data);
    m_status = status;
    m_finished = true;
    m_finishedWithSuccess = success;
    m_completionTime = Clock::now();
    // Handlers may drop the last outside reference; keep this result alive while posting.
    std::shared_ptr<ServerTaskResult> self = weak_from_this().lock();
    m_eventBus->Post(OnServerTaskFinished{success, self});
}

void ServerTaskResult::LogInvalidObject()
{
    Engine::Log::Error("Trying to get invalid object!");
}

} // namespace Game
