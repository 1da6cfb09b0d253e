#pragma once
// Hit points. Damage clamps at 0; death happens once, when the value is at or below 0.001,
// and calls onDied, then onDiedEx with the ship credited with the kill.

#include "Engine/Core/Component.h"
#include "Engine/Core/InlineFunction.h"

#include <functional>
#include <utility>
#include <vector>

namespace Game
{

class Ship;

// Several handlers called in the order added. Handlers may add or remove handlers while
// it is invoked: removed ones are skipped, added ones wait for the next invocation.
template <class... Args> class Callback
{
public:
    // Captures of up to 48 bytes are kept inside, so that invoking (which copies each handler)
    // and adding allocate nothing.
    using Handler = Engine::InlineFunction<void(Args...)>;
    using Token = int;

    Token Add(Handler handler)
    {
        m_handlers.push_back({++m_lastToken, std::move(handler)});
        return m_lastToken;
    }
    bool Remove(Token token)
    {
        for (auto& entry : m_handlers)
            if (entry.token == token && entry.handler)
            {
                entry.handler = nullptr;
                m_dirty = true;
                Compact();
                return true;
            }
        return false;
    }
    void Invoke(Args... args)
    {
        ++m_invoking;
        const size_t count = m_handlers.size();
        for (size_t i = 0; i < count; ++i)
            if (Handler handler = m_handlers[i].handler) // a copy: the handler may remove itself
                handler(args...);
        --m_invoking;
        Compact();
    }
    [[nodiscard]] size_t Count() const noexcept
    {
        size_t n = 0;
        for (const auto& entry : m_handlers)
            n += entry.handler ? 1 : 0;
        return n;
    }

private:
    struct Entry
    {
        Token token;
        Handler handler; // empty once removed
    };
    void Compact()
    {
        if (m_invoking > 0 || !m_dirty)
            return;
        std::erase_if(m_handlers, [](const Entry& e) { return !e.handler; });
        m_dirty = false;
    }

    std::vector<Entry, Engine::PoolAllocator<Entry>> m_handlers;
    Token m_lastToken = 0;
    int m_invoking = 0;
    bool m_dirty = false;
};

class Health final : public Engine::Component
{
public:
    explicit Health(float fullValue = 100.0f, bool autoDestroyWhenDead = false) noexcept
        : m_fullValue(fullValue), m_autoDestroyWhenDead(autoDestroyWhenDead), m_currentValue(fullValue)
    {
    }

    Callback<> onDied;
    Callback<Ship*> onDiedEx; // the killer, or null

    [[nodiscard]] float Value() const noexcept { return m_currentValue; }
    [[nodiscard]] float FullValue() const noexcept { return m_fullValue; }
    [[nodiscard]] bool IsDead() const noexcept { return m_isDead; }
    [[nodiscard]] bool WasManuallyKilled() const noexcept { return m_wasManuallyKilled; }
    [[nodiscard]] bool AutoDestroyWhenDead() const noexcept { return m_autoDestroyWhenDead; }
    // Template set-up, before the object wakes: the full value also becomes the current one.
    void SetFullValue(float value) noexcept { m_fullValue = m_currentValue = value; }
    void SetAutoDestroyWhenDead(bool destroy) noexcept { m_autoDestroyWhenDead = destroy; }

    // Lowers the value by `damage` (never below 0), then checks for death.
    void DealDamage(float damage, Ship* damageDealer);
    // Kills outright and marks the death as manual.
    void Kill(Ship* damageDealer);

    void Awake() override;

private:
    void CheckDeath(Ship* damageDealer);

    float m_fullValue;          // hit points at creation
    bool m_autoDestroyWhenDead; // destroy the object as soon as it dies
    float m_currentValue;       // never below 0
    bool m_isDead = false;      // set once
    bool m_wasManuallyKilled = false;
};

} // namespace Game
