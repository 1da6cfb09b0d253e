#pragma once
// A list of callbacks an interface element raises (a button's click, a drop-down's new
// value). A throwing listener is logged and the others still run.

#include "Engine/Core/Log.h"

#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace Engine
{

template <class... Args> class UIEvent
{
public:
    using Listener = std::function<void(Args...)>;

    // Answers an id for RemoveListener.
    int AddListener(Listener listener)
    {
        m_listeners.push_back({++m_lastId, std::move(listener)});
        return m_lastId;
    }
    void RemoveListener(int id)
    {
        std::erase_if(m_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { m_listeners.clear(); }
    [[nodiscard]] size_t ListenerCount() const noexcept { return m_listeners.size(); }

    void Invoke(Args... args) const
    {
        // A listener may add or remove listeners: run over a copy.
        const std::vector<Entry> listeners = m_listeners;
        for (const Entry& e : listeners)
        {
            try
            {
                e.listener(args...);
            }
            catch (...)
            {
                Log::Exception(std::current_exception(), "interface event listener");
            }
        }
    }

private:
    struct Entry
    {
        int id;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    int m_lastId = 0;
};

} // namespace Engine
