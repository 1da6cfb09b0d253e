/*
 * Construction picks one of two static tables of function pointers for the callable's type, Inside
 * or Boxed, and from then on calls, copies, moves and destruction go through that table with the
 * raw storage bytes as argument. The table pointer is also the state: null means empty, non-null
 * means the storage holds something the table's destroy must still see. That is why filling the
 * storage sets the pointer last, and emptying it destroys first and clears the pointer afterwards.
 */
#pragma once
// A copyable callable like std::function, but one that keeps captures of up to `Capacity`
// bytes inside itself (std::function here stores only 16 bytes, so a lambda holding a Ref
// already reaches the heap). Larger callables go to a block of the block pool. For callbacks
// made in a frame: a tween's completion, a swing that starts the next swing.

#include "Engine/Core/BlockPool.h"

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace Engine
{

template <class Signature, std::size_t Capacity = 48> class InlineFunction;

template <class R, class... Args, std::size_t Capacity> class InlineFunction<R(Args...), Capacity>
{
public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    // Excluding InlineFunction itself leaves copies, even of a non-const lvalue, to the copy
    // constructor instead of wrapping one function in another. Copyability is demanded even of
    // callables that are never copied, because their table always holds a Copy.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...> &&
             std::is_copy_constructible_v<std::decay_t<F>>) InlineFunction(F&& callable)
    {
        using Callable = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Callable> || std::is_member_pointer_v<Callable>)
        {
            // A null pointer leaves the object empty, so that it tests false and a call throws
            // instead of going through null.
            if (!callable)
                return;
        }
        else if constexpr (requires(const Callable& c) { static_cast<bool>(c == nullptr); })
        {
            if (callable == nullptr) // an empty std::function stays empty
                return;
        }
        Construct<Callable>(std::forward<F>(callable));
    }

    InlineFunction(const InlineFunction& other)
    {
        if (other.m_ops)
        {
            other.m_ops->copy(m_storage, other.m_storage);
            m_ops = other.m_ops;
        }
    }
    InlineFunction(InlineFunction&& other) noexcept
    {
        if (other.m_ops)
        {
            other.m_ops->move(m_storage, other.m_storage);
            m_ops = other.m_ops;
            // The source still holds a moved-from callable or a nulled box; Reset ends its
            // lifetime, and the source then reliably tests false.
            other.Reset();
        }
    }
    InlineFunction& operator=(const InlineFunction& other)
    {
        if (this != &other)
        {
            // The copy is made aside first: if it throws, the current callable is untouched, and
            // the move that follows cannot throw.
            InlineFunction copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    InlineFunction& operator=(InlineFunction&& other) noexcept
    {
        // Without this test a self-move would destroy the callable before moving from it.
        if (this != &other)
        {
            Reset();
            if (other.m_ops)
            {
                other.m_ops->move(m_storage, other.m_storage);
                m_ops = other.m_ops;
                other.Reset();
            }
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept
    {
        Reset();
        return *this;
    }
    ~InlineFunction() { Reset(); }

    [[nodiscard]] explicit operator bool() const noexcept { return m_ops != nullptr; }

    // Calling an empty one throws std::bad_function_call, as std::function does.
    R operator()(Args... args) const
    {
        if (!m_ops)
            throw std::bad_function_call();
        // The callable is invoked as non-const, so a mutable lambda changes its captures even
        // through a const InlineFunction.
        return m_ops->invoke(const_cast<std::byte*>(m_storage), std::forward<Args>(args)...);
    }

    // True when the callable is held inside (not in a pool block); for tests.
    [[nodiscard]] bool IsInline() const noexcept { return m_ops && m_ops->isInline; }

private:
    struct Ops
    {
        // Args&& lets by-value parameters travel by reference and be moved into the callable,
        // while reference parameters stay as they are.
        R (*invoke)(std::byte* storage, Args&&... args);
        void (*copy)(std::byte* to, const std::byte* from);
        void (*move)(std::byte* to, std::byte* from) noexcept; // leaves `from` for destroy
        void (*destroy)(std::byte* storage) noexcept;
        bool isInline;
    };

    // The move operations are noexcept, so a callable whose own move may throw is boxed, where
    // only a pointer moves. With the default capacity a 48-byte lambda sits inside and a 56-byte
    // one goes to a block.
    template <class Callable>
    static constexpr bool FitsInside =
        sizeof(Callable) <= Capacity &&
        alignof(Callable) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<Callable>;

    template <class Callable> struct Inside
    {
        // The object was created in a byte array by placement new; std::launder makes a pointer to
        // those bytes usable as a pointer to it.
        static Callable& Get(std::byte* s) noexcept { return *std::launder(reinterpret_cast<Callable*>(s)); }
        static R Invoke(std::byte* s, Args&&... args)
        {
            // std::invoke also accepts member pointers, taking the object from the first argument.
            return std::invoke(Get(s), std::forward<Args>(args)...);
        }
        static void Copy(std::byte* to, const std::byte* from)
        {
            ::new (to) Callable(Get(const_cast<std::byte*>(from)));
        }
        static void Move(std::byte* to, std::byte* from) noexcept
        {
            ::new (to) Callable(std::move(Get(from)));
        }
        static void Destroy(std::byte* s) noexcept { Get(s).~Callable(); }
        static constexpr Ops ops{&Invoke, &Copy, &Move, &Destroy, true};
    };

    // Too large to sit inside: a pool block holds it and the storage holds the block.
    template <class Callable> struct Boxed
    {
        // Returns the pointer slot by reference so that Move can null it.
        static Callable*& Box(std::byte* s) noexcept
        {
            return *std::launder(reinterpret_cast<Callable**>(s));
        }
        template <class... A> static void Make(std::byte* s, A&&... args)
        {
            void* block = BlockPool::Allocate(sizeof(Callable));
            try
            {
                ::new (s) Callable*(::new (block) Callable(std::forward<A>(args)...));
            }
            catch (...)
            {
                // A throwing constructor must not leak the block; the storage has not been written
                // yet.
                BlockPool::Release(block, sizeof(Callable));
                throw;
            }
        }
        static R Invoke(std::byte* s, Args&&... args)
        {
            return std::invoke(*Box(s), std::forward<Args>(args)...);
        }
        // Each copy owns a separate block, so state changed by calling one copy does not show in
        // the other.
        static void Copy(std::byte* to, const std::byte* from)
        {
            Make(to, static_cast<const Callable&>(*Box(const_cast<std::byte*>(from))));
        }
        static void Move(std::byte* to, std::byte* from) noexcept
        {
            ::new (to) Callable*(Box(from));
            // Ownership has passed on; without this, destroying the source would release the block
            // the target now uses.
            Box(from) = nullptr;
        }
        static void Destroy(std::byte* s) noexcept
        {
            // Null after a move: there is nothing left to destroy.
            if (Callable* callable = Box(s))
            {
                callable->~Callable();
                BlockPool::Release(callable, sizeof(Callable));
            }
        }
        static constexpr Ops ops{&Invoke, &Copy, &Move, &Destroy, false};
    };

    template <class Callable, class F> void Construct(F&& callable)
    {
        if constexpr (FitsInside<Callable>)
        {
            ::new (m_storage) Callable(std::forward<F>(callable));
            m_ops = &Inside<Callable>::ops;
        }
        else
        {
            Boxed<Callable>::Make(m_storage, std::forward<F>(callable));
            m_ops = &Boxed<Callable>::ops;
        }
    }

    void Reset() noexcept
    {
        if (m_ops)
        {
            m_ops->destroy(m_storage);
            m_ops = nullptr;
        }
    }

    // At least one pointer wide, so a box fits however small Capacity is. With Capacity 4 and
    // 8-byte pointers the array has 8 bytes, yet an 8-byte callable is still boxed, since
    // FitsInside compares with Capacity.
    alignas(std::max_align_t) std::byte m_storage[Capacity < sizeof(void*) ? sizeof(void*) : Capacity];
    const Ops* m_ops = nullptr;
};

} // namespace Engine
