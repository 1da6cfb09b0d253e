#pragma once
// Resumes suspended tasks on the main thread, once per frame after Update: tasks waiting
// for the next frame, for game time or for wall-clock time.

#include "Engine/Core/Object.h"
#include "Engine/Core/World.h"

#include <coroutine>
#include <memory>
#include <vector>

namespace Engine
{

class TaskScheduler final : public ISystem
{
public:
    enum class WaitKind
    {
        NextFrame,
        GameTime,
        RealTime,
    };

    explicit TaskScheduler(World& world) : m_world(&world) {}
    ~TaskScheduler() override;

    // `owner`, when given, must still exist at resumption; otherwise the task is dropped.
    void Schedule(std::coroutine_handle<> task, WaitKind kind, double dueTime, const Object* owner);
    void AfterUpdate() override;
    [[nodiscard]] size_t WaitingCount() const noexcept { return m_waiting.size(); }
    [[nodiscard]] int Order() const override { return 100; }

private:
    struct Waiting
    {
        std::coroutine_handle<> task;
        WaitKind kind;
        double due; // frame count, game seconds or real seconds
        std::shared_ptr<ObjectHandle> owner;
        bool hasOwner;
    };

    World* m_world;
    std::vector<Waiting> m_waiting;
    std::vector<Waiting> m_resuming; // reused every frame
};

struct SchedulerAwaiter
{
    TaskScheduler::WaitKind kind;
    double amount;
    const Object* owner;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> task) const;
    void await_resume() const noexcept {}
};

// Resumes on the next frame.
[[nodiscard]] SchedulerAwaiter NextFrame(const Object* owner = nullptr) noexcept;
// Resumes once `seconds` of game time have passed.
[[nodiscard]] SchedulerAwaiter WaitForSeconds(float seconds, const Object* owner = nullptr) noexcept;
// Resumes once `milliseconds` of wall-clock time have passed.
[[nodiscard]] SchedulerAwaiter Delay(int milliseconds, const Object* owner = nullptr) noexcept;

} // namespace Engine
