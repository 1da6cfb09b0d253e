#pragma once
// A notification with no arguments whose handler list may be changed from any thread: the
// list is replaced whole by compare-and-swap, and raising it walks the list it loaded.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace TarnModules::Localization
{

class Notification
{
public:
    using HandlerId = uint64_t;

    Notification() : m_handlers(std::make_shared<const HandlerList>()) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    HandlerId Subscribe(std::function<void()> handler);
    // Removing an id that is not subscribed does nothing.
    void Unsubscribe(HandlerId id);
    void Raise() const;
    [[nodiscard]] size_t HandlerCount() const { return m_handlers.load()->size(); }

private:
    struct Entry
    {
        HandlerId id;
        std::shared_ptr<const std::function<void()>> handler;
    };
    using HandlerList = std::vector<Entry>;

    std::atomic<std::shared_ptr<const HandlerList>> m_handlers;
    std::atomic<HandlerId> m_nextId{1};
};

} // namespace TarnModules::Localization
