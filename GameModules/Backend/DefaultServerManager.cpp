/*
 * Queues backend calls and runs them one after another, handing each caller a shared result that
 * is filled in later. AppendNewTask and PrependNewTask both go through Schedule, which first asks
 * ReuseExistingResult for a cached or pending result and otherwise queues the task. The RunTasks
 * coroutine, started by the constructor, moves the front task into m_activeTask, runs it and polls
 * its result, and FinalizeActiveTask then updates the cache, the history and the mismatch flag.
 * The stored uuid decides whether tasks other than a login may run.
 */
#include "GameModules/Backend/DefaultServerManager.h"

#include "Engine/Async/TaskScheduler.h"
#include "GameModules/Backend/BackendLog.h"
#include "GameModules/Backend/IServerDelegate.h"
#include "GameModules/Backend/LogInTask.h"
#include "GameModules/Backend/ServerRequests.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace Game
{
namespace
{

bool IsLogIn(const IServerTask& task)
{
    return task.Type() == Engine::TypeKeyOf<LogInTask>();
}

std::string StoredUuid()
{
    const IServerDelegate* credentials = Services::Get<IServerDelegate>();
    return credentials ? credentials->Uuid() : std::string();
}

std::string StoredName()
{
    const IServerDelegate* credentials = Services::Get<IServerDelegate>();
    return credentials ? credentials->Name() : std::string();
}

} // namespace

DefaultServerManager::DefaultServerManager()
{
    if (IEventBus* bus = Services::Get<IEventBus>())
        m_sessionSubscription =
            bus->Subscribe<OnNewSessionStarted>([this](const OnNewSessionStarted&) { OnNewSession(); });
    // The routine gets only a weak reference to m_alive, so it does not keep that flag alive and
    // can tell when the manager is gone.
    ServerRequests::StartCustomRoutine(RunTasks(m_alive));
    if (!StoredUuid().empty())
        PrependNewTask(std::make_shared<LogInTask>());
}

DefaultServerManager::~DefaultServerManager()
{
    if (m_sessionSubscription)
        m_sessionSubscription->Unsubscribe();
}

std::shared_ptr<ServerTaskResult> DefaultServerManager::AppendNewTask(ServerTaskPtr task)
{
    return Schedule(std::move(task), false);
}

std::shared_ptr<ServerTaskResult> DefaultServerManager::PrependNewTask(ServerTaskPtr task)
{
    return Schedule(std::move(task), true);
}

void DefaultServerManager::InvalidateTaskCache(Engine::TypeKey kind)
{
    m_cachedTaskResults.erase(kind);
}

void DefaultServerManager::InvalidateAllTasksCache()
{
    m_cachedTaskResults.clear();
}

std::shared_ptr<ServerTaskResult> DefaultServerManager::Schedule(ServerTaskPtr task, bool toFront)
{
    if (!task)
        throw std::invalid_argument("task");
    if (std::shared_ptr<ServerTaskResult> existing = ReuseExistingResult(*task))
    {
        BackendLog::Info("Tried to schedule a new server task '" + task->Hash() + "', " +
                         fmt::format("but according to its policy '{0}' it shouldn't be scheduled.",
                                     ToString(task->DuplicatePolicy())));
        return existing;
    }
    BackendLog::Info("New server task '" + task->Hash() + "' has been scheduled.");
    if (toFront)
        m_taskQueue.insert(m_taskQueue.begin(), task);
    else
        m_taskQueue.push_back(task);
    // Registration is added after the task so that it lands ahead of it: with A waiting, adding B
    // gives A, B and then login, A, B. The nested call goes no deeper because a login skips this
    // branch. Without a stored name no login is forced.
    if (!IsLogIn(*task) && StoredUuid().empty() && !StoredName().empty())
    {
        BackendLog::Info("Player is not yet registered on the server. Forcing registration...");
        Schedule(std::make_shared<LogInTask>(), true);
    }
    // Read only now, because ReuseExistingResult may have pointed the task at a replaced task's
    // result.
    return task->TaskResult();
}

std::shared_ptr<ServerTaskResult> DefaultServerManager::ReuseExistingResult(IServerTask& task)
{
    // The cache is consulted before the policy, so even an AlwaysDuplicate task gets a stored
    // result when it allows caching.
    if (task.IsCachingEnabled())
        if (auto cached = m_cachedTaskResults.find(task.Type()); cached != m_cachedTaskResults.end())
        {
            BackendLog::Info("Reusing cached result of task '" + task.Hash() + "' for a new task '" +
                             task.Hash() + "'.");
            return cached->second;
        }
    const ServerTaskDuplicatePolicy policy = task.DuplicatePolicy();
    if (policy == ServerTaskDuplicatePolicy::AlwaysDuplicate)
        return nullptr;

    // The active task counts as a duplicate candidate too, but comes last, so a waiting match is
    // found first.
    m_tasksBuffer.assign(m_taskQueue.begin(), m_taskQueue.end());
    if (m_activeTask)
        m_tasksBuffer.push_back(m_activeTask);
    std::shared_ptr<ServerTaskResult> found;
    switch (policy)
    {
    case ServerTaskDuplicatePolicy::DuplicateIfHashDiffers:
        for (const ServerTaskPtr& candidate : m_tasksBuffer)
            if (candidate->Type() == task.Type() && candidate->Hash() == task.Hash())
            {
                found = candidate->TaskResult();
                break;
            }
        break;
    case ServerTaskDuplicatePolicy::DontDuplicate:
        for (const ServerTaskPtr& candidate : m_tasksBuffer)
            if (candidate->Type() == task.Type())
            {
                found = candidate->TaskResult();
                break;
            }
        break;
    // A call already under way is not replaced: the new task shares its result and the queue stays
    // untouched. Otherwise waiting tasks of the kind are removed, and the new one takes over a
    // removed task's result so that earlier callers still get an answer.
    case ServerTaskDuplicatePolicy::ReplaceAnyPreviousTasks:
        if (m_activeTask && m_activeTask->Type() == task.Type())
        {
            found = m_activeTask->TaskResult();
            break;
        }
        std::erase_if(m_taskQueue,
                      [&](const ServerTaskPtr& waiting)
                      {
                          if (waiting->Type() != task.Type())
                              return false;
                          task.SetNewResultDestination(waiting->TaskResult());
                          BackendLog::Info("Replacing previous task '" + waiting->Hash() +
                                           "' with a new task '" + task.Hash() + "'...");
                          return true;
                      });
        break;
    default:
        m_tasksBuffer.clear();
        throw std::out_of_range(fmt::format("Invalid policy value '{0}'!", static_cast<int>(policy)));
    }
    m_tasksBuffer.clear();
    return found;
}

Engine::Task<void> DefaultServerManager::RunTasks(std::weak_ptr<bool> alive)
{
    const Engine::Object* owner = &ServerRequests::Runner();
    for (;;)
    {
        co_await Engine::WaitForSeconds(QUEUE_CHECK_SECONDS, owner);
        // The manager may be destroyed during a wait, so its members are touched only after this
        // check.
        if (alive.expired())
            co_return;
        if (m_taskQueue.empty())
            continue;
        m_activeTask = m_taskQueue.front();
        m_taskQueue.erase(m_taskQueue.begin());
        IServerTask& task = *m_activeTask;
        // This applies to logins too; only OnNewSession lifts the block.
        if (m_protocolMismatch)
        {
            BackendLog::Warning("Tried to start a new server task '" + task.Hash() +
                                "', but there is a protocol version mismatch. Forcing task to fail.");
            task.TaskResult()->MarkAsFinished(false, 505);
            FinalizeActiveTask();
            continue;
        }
        // The uuid is read again at start time, since a login that ran ahead may have stored one;
        // if it stored none, the tasks behind it end here with 403.
        if (!IsLogIn(task) && StoredUuid().empty())
        {
            BackendLog::Warning("Tried to start a new server task '" + task.Hash() +
                                "', but user is not yet registered on the server. Forcing task to fail.");
            task.TaskResult()->MarkAsFinished(false, 403);
            FinalizeActiveTask();
            continue;
        }
        BackendLog::Info("Starting new server task '" + task.Hash() + "'...");
        const ServerTaskPtr running = m_activeTask; // kept alive while its answer is awaited
        running->Run();
        while (!running->TaskResult()->Finished())
        {
            co_await Engine::NextFrame(owner);
            if (alive.expired())
                co_return;
        }
        if (running->TaskResult()->FinishedWithSuccess())
            BackendLog::Info("Has finished a server task '" + running->Hash() + "' with a success.");
        else
            BackendLog::Error("Has finished a server task '" + running->Hash() + "' with a failure.");
        FinalizeActiveTask();
    }
}

void DefaultServerManager::FinalizeActiveTask()
{
    IServerTask& task = *m_activeTask;
    const std::shared_ptr<ServerTaskResult> result = task.TaskResult();
    // A failed login counts as well: the flag says that the first attempt is over, not that it
    // succeeded.
    if (!m_initialLoginTaskFinished && IsLogIn(task))
        m_initialLoginTaskFinished = true;
    if (task.IsCachingEnabled() && result->FinishedWithSuccess())
        m_cachedTaskResults[task.Type()] = result;
    if (result->StatusCode() == 505)
        m_protocolMismatch = true;
    // With 12 kept, one more makes 13 and the resize drops the oldest from the end.
    m_completedTasks.insert(m_completedTasks.begin(), m_activeTask);
    if (m_completedTasks.size() > CompletedTasksQueueSize)
        m_completedTasks.resize(CompletedTasksQueueSize);
    m_activeTask.reset();
}

void DefaultServerManager::OnNewSession()
{
    m_protocolMismatch = false;
    // Until a first login has ended, a new session adds none; later sessions log in again ahead of
    // the waiting tasks.
    if (m_initialLoginTaskFinished && !StoredUuid().empty())
        PrependNewTask(std::make_shared<LogInTask>());
}

} // namespace Game
