#pragma once
// The server task manager: one task at a time from the queue (checked every 0.2 s of game
// time), duplicates refused or merged by each task's policy, successful results of caching
// tasks reused, the twelve newest finished tasks kept, and the player registered before any
// other task runs. A 505 answer fails every later task of the session at once.

#include "Engine/Async/Task.h"
#include "GameModules/Backend/IServerManager.h"
#include "GameModules/Frame/EventBus.h"

#include <unordered_map>
#include <vector>

namespace Game
{

class ServerRequestRunner;

class DefaultServerManager final : public IServerManager
{
public:
    static constexpr size_t CompletedTasksQueueSize = 12;
    static constexpr float QUEUE_CHECK_SECONDS = 0.2f; // game time between looks at the queue

    // Subscribes to OnNewSessionStarted on the game bus, starts the running routine, and
    // schedules the run's first login when a player uuid is stored.
    DefaultServerManager();
    ~DefaultServerManager() override;
    DefaultServerManager(const DefaultServerManager&) = delete;
    DefaultServerManager& operator=(const DefaultServerManager&) = delete;

    std::shared_ptr<ServerTaskResult> AppendNewTask(ServerTaskPtr task) override;
    std::shared_ptr<ServerTaskResult> PrependNewTask(ServerTaskPtr task) override;
    using IServerManager::InvalidateTaskCache;
    void InvalidateTaskCache(Engine::TypeKey kind) override;
    void InvalidateAllTasksCache() override;

    [[nodiscard]] ServerTaskPtr ActiveTask() const override { return m_activeTask; }
    [[nodiscard]] std::span<const ServerTaskPtr> QueuedTasks() const override { return m_taskQueue; }
    [[nodiscard]] std::span<const ServerTaskPtr> CompletedTasks() const override { return m_completedTasks; }
    [[nodiscard]] bool IsDoingTasks() const override { return m_activeTask || !m_taskQueue.empty(); }
    [[nodiscard]] int TasksLeftToDoCount() const override
    {
        return static_cast<int>(m_taskQueue.size()) + (m_activeTask ? 1 : 0);
    }

private:
    std::shared_ptr<ServerTaskResult> Schedule(ServerTaskPtr task, bool toFront);
    std::shared_ptr<ServerTaskResult> ReuseExistingResult(IServerTask& task);
    Engine::Task<void> RunTasks(std::weak_ptr<bool> alive);
    void FinalizeActiveTask();
    void OnNewSession();

    bool m_protocolMismatch = false;
    bool m_initialLoginTaskFinished = false;
    std::vector<ServerTaskPtr> m_taskQueue;      // next first
    std::vector<ServerTaskPtr> m_completedTasks; // newest first, at most CompletedTasksQueueSize
    std::unordered_map<Engine::TypeKey, std::shared_ptr<ServerTaskResult>, Engine::TypeKeyHash>
        m_cachedTaskResults;
    ServerTaskPtr m_activeTask;
    std::vector<ServerTaskPtr> m_tasksBuffer; // reused by the duplicate check
    SubscriptionPtr m_sessionSubscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // the routine stops once this is gone
};

} // namespace Game
