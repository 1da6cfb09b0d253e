/*
 * Parks suspended coroutines until a frame count or clock value is reached, then resumes them in
 * one batch per frame. Awaiting the result of NextFrame, WaitForSeconds or Delay runs
 * await_suspend, which turns the relative wait into an absolute due value and hands the coroutine
 * to the current world's scheduler. AfterUpdate moves due entries from m_waiting to m_resuming,
 * then resumes them or destroys those whose owner is gone.
 */
#include "Engine/Async/TaskScheduler.h"

namespace Engine
{

TaskScheduler::~TaskScheduler()
{
    // Destroying a suspended frame abandons the tasks awaiting it as well.
    std::vector<Waiting> waiting;
    // Destroying a frame runs the destructors of its locals. With the list taken out first, a
    // Schedule call from one of them cannot change the vector being looped over.
    waiting.swap(m_waiting);
    for (Waiting& w : waiting)
        w.task.destroy();
}

void TaskScheduler::Schedule(std::coroutine_handle<> task, WaitKind kind, double dueTime, const Object* owner)
{
    // hasOwner tells "no owner was given" apart from "the owner is gone"; a null handle alone
    // could mean either.
    m_waiting.push_back({task, kind, dueTime, owner ? owner->Handle() : nullptr, owner != nullptr});
}

void TaskScheduler::AfterUpdate()
{
    const TimeState& time = m_world->GetTime();
    m_resuming.clear();
    // Compacts in place and keeps the order: with A, B, C waiting and only B due, A and C end up
    // in slots 0 and 1. keep never passes i, so no unread entry is overwritten.
    size_t keep = 0;
    for (size_t i = 0; i < m_waiting.size(); ++i)
    {
        Waiting& w = m_waiting[i];
        bool ready = false;
        switch (w.kind)
        {
        case WaitKind::NextFrame:
            ready = static_cast<double>(time.frameCount) >= w.due;
            break;
        case WaitKind::GameTime:
            ready = time.time + 1e-9 >= w.due;
            break;
        case WaitKind::RealTime:
            ready = time.realtimeSinceStartup + 1e-9 >= w.due;
            break;
        }
        if (ready)
            m_resuming.push_back(w);
        else
            m_waiting[keep++] = w;
    }
    // Must come before the resume loop: cutting the vector afterwards would drop tasks that were
    // scheduled during it.
    m_waiting.resize(keep);
    // Resumed tasks may schedule again; they land in m_waiting, not in this batch.
    for (Waiting& w : m_resuming)
    {
        if (w.hasOwner && !(w.owner && w.owner->object))
            w.task.destroy();
        else
            w.task.resume();
    }
    m_resuming.clear();
}

void SchedulerAwaiter::await_suspend(std::coroutine_handle<> task) const
{
    World& world = World::Current();
    const TimeState& time = world.GetTime();
    double due = 0.0;
    switch (kind)
    {
    case TaskScheduler::WaitKind::NextFrame:
        // A task suspended in frame 41 is due at 42, so an AfterUpdate still to come in frame 41
        // leaves it waiting.
        due = static_cast<double>(time.frameCount + 1);
        break;
    case TaskScheduler::WaitKind::GameTime:
        due = time.time + amount;
        break;
    case TaskScheduler::WaitKind::RealTime:
        due = time.realtimeSinceStartup + amount;
        break;
    }
    world.GetSystem<TaskScheduler>().Schedule(task, kind, due, owner);
}

SchedulerAwaiter NextFrame(const Object* owner) noexcept
{
    return {TaskScheduler::WaitKind::NextFrame, 0.0, owner};
}

SchedulerAwaiter WaitForSeconds(float seconds, const Object* owner) noexcept
{
    return {TaskScheduler::WaitKind::GameTime, static_cast<double>(seconds), owner};
}

SchedulerAwaiter Delay(int milliseconds, const Object* owner) noexcept
{
    // The double divisor keeps fractions: 250 ms becomes 0.25 s, where integer division would give
    // 0.
    return {TaskScheduler::WaitKind::RealTime, milliseconds / 1000.0, owner};
}

} // namespace Engine
