#pragma once
// A value kept in memory only in masked form: every Set masks it anew and moves it to a new
// heap box, so the plain number never sits at one place a memory editor could find.

#include <memory>
#include <utility>

namespace Game
{

template <class T> class IConcealer
{
public:
    virtual ~IConcealer() = default;
    [[nodiscard]] virtual T Conceal(T value) = 0;
    [[nodiscard]] virtual T Reveal(T value) = 0;
    // Changes the masking used by the next Conceal.
    virtual void Refresh() = 0;
};

// Owns its concealer: Reveal must see the masking of the last Set, which a concealer shared
// with another value would change under it. Neither copies nor moves: a moved-from value
// would have no box to read and no concealer to mask its next Set (ElusiveInt copies and
// moves with a concealer of its own for each value).
template <class T> class Elusive
{
public:
    explicit Elusive(std::unique_ptr<IConcealer<T>> concealer) : Elusive(T{}, std::move(concealer)) {}
    Elusive(T newValue, std::unique_ptr<IConcealer<T>> concealer) : m_concealer(std::move(concealer))
    {
        Set(newValue);
    }
    Elusive(const Elusive&) = delete;
    Elusive& operator=(const Elusive&) = delete;

    void Set(T newValue)
    {
        if (m_concealer)
        {
            m_concealer->Refresh();
            newValue = m_concealer->Conceal(newValue);
        }
        m_value = std::make_unique<T>(newValue);
    }
    [[nodiscard]] T Get() const { return m_concealer ? m_concealer->Reveal(*m_value) : *m_value; }

    // The masked form as it sits in memory, for diagnostics.
    [[nodiscard]] T MaskedValue() const noexcept { return *m_value; }

private:
    std::unique_ptr<T> m_value;                 // never null
    std::unique_ptr<IConcealer<T>> m_concealer; // null: no masking
};

} // namespace Game
