#pragma once
// Runs server tasks one at a time from a queue, with duplicate policies, cached results and a
// short history. Callers get the result at once and learn the outcome from it.

#include "GameModules/Backend/IServerTask.h"

#include <span>

namespace Game
{

class IServerManager
{
public:
    virtual ~IServerManager() = default;

    // Both throw std::invalid_argument("task") for a null task.
    virtual std::shared_ptr<ServerTaskResult> AppendNewTask(ServerTaskPtr task) = 0;
    virtual std::shared_ptr<ServerTaskResult> PrependNewTask(ServerTaskPtr task) = 0;
    template <class T> void InvalidateTaskCache() { InvalidateTaskCache(Engine::TypeKeyOf<T>()); }
    virtual void InvalidateTaskCache(Engine::TypeKey kind) = 0;
    virtual void InvalidateAllTasksCache() = 0;

    [[nodiscard]] virtual ServerTaskPtr ActiveTask() const = 0;
    // Waiting tasks, next first.
    [[nodiscard]] virtual std::span<const ServerTaskPtr> QueuedTasks() const = 0;
    // The history, newest first.
    [[nodiscard]] virtual std::span<const ServerTaskPtr> CompletedTasks() const = 0;
    [[nodiscard]] virtual bool IsDoingTasks() const = 0;
    [[nodiscard]] virtual int TasksLeftToDoCount() const = 0;
};

} // namespace Game
