#pragma once
// A one-shot completion signal: `task` completes when SetCompleted is called (once; later
// calls do nothing). Popups let their caller wait for their closing with it.

#include "Engine/Async/Task.h"

namespace TarnModules::RuleSystem
{

class TaskCompletionSource
{
public:
    [[nodiscard]] Engine::Task<> task() const { return m_source.GetTask(); }
    [[nodiscard]] bool isCompleted() const noexcept { return m_source.IsCompleted(); }
    // False when it had already completed.
    bool SetCompleted() { return m_source.SetResult(); }

private:
    Engine::TaskCompletionSource<void> m_source;
};

} // namespace TarnModules::RuleSystem
