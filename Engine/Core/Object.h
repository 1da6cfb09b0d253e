#pragma once
// The base of engine objects (game objects and components) and `Ref<T>`, the weak handle
// that tests false once its object has been destroyed.

#include "Engine/Core/BlockPool.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine
{

class Object;

// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct ObjectHandle
{
    Object* object = nullptr;
};

class Object
{
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] uint64_t InstanceId() const noexcept { return m_instanceId; }
    // True from the moment Destroy was asked for until the object is gone.
    [[nodiscard]] bool IsDestroyPending() const noexcept { return m_destroyPending; }

    [[nodiscard]] const std::shared_ptr<ObjectHandle>& Handle() const noexcept { return m_handle; }

    // Grows whenever any object's handle is cleared (never 0): a Ref that found its object
    // alive at one count knows it still is while the count stays, without reading the handle.
    [[nodiscard]] static uint64_t Invalidations() noexcept { return s_invalidations; }

    // Game objects and components live in the block pool: a despawned cannonball's memory is
    // the next one's, and a new object is always freshly constructed in it. The deleting
    // destructor passes the dynamic type's size.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { BlockPool::Release(block, size); }

protected:
    // Called by the owner right before deletion: from then on every Ref tests false.
    void InvalidateHandle() noexcept;

private:
    friend class World;
    std::shared_ptr<ObjectHandle> m_handle;
    uint64_t m_instanceId;
    bool m_destroyPending = false;
    static inline uint64_t s_invalidations = 1;
};

// A weak handle to an engine object. `T` may be any type the object derives from,
// interfaces included.
template <class T> class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <class U>
    Ref(U* object) requires std::is_convertible_v<U*, T*> : m_pointer(object),
                                                            m_handle(object ? object->Handle() : nullptr)
    {
    }
    template <class U> Ref(U& object) requires std::is_convertible_v<U*, T*> : Ref(&object) {}
    template <class U>
    Ref(const Ref<U>& other) requires std::is_convertible_v<U*, T*> : m_pointer(other.Get()),
                                                                      m_handle(other.RawHandle())
    {
    }
    Ref(const Ref& other) = default;
    Ref& operator=(const Ref& other) = default;
    // The moved-from Ref is empty, and must not answer from its note.
    Ref(Ref&& other) noexcept
        : m_pointer(other.m_pointer), m_aliveAt(other.m_aliveAt), m_handle(std::move(other.m_handle))
    {
        other.m_pointer = nullptr;
        other.m_aliveAt = 0;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other)
        {
            m_handle = std::move(other.m_handle);
            m_pointer = other.m_pointer;
            m_aliveAt = other.m_aliveAt;
            other.m_pointer = nullptr;
            other.m_aliveAt = 0;
        }
        return *this;
    }

    // The object, or null once it has been destroyed. Hot paths ask every step: while no
    // object has been destroyed since the last look found it alive, the answer is known.
    [[nodiscard]] T* Get() const noexcept
    {
        if (m_aliveAt == Object::Invalidations())
            return m_pointer;
        if (!m_handle || !m_handle->object)
            return nullptr;
        m_aliveAt = Object::Invalidations();
        return m_pointer;
    }
    [[nodiscard]] explicit operator bool() const noexcept { return Get() != nullptr; }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }

    // Ref equality is identity of the object (two Refs to a destroyed object are equal).
    template <class U> [[nodiscard]] bool operator==(const Ref<U>& other) const noexcept
    {
        return RawHandle() == other.RawHandle();
    }
    [[nodiscard]] bool operator==(std::nullptr_t) const noexcept { return Get() == nullptr; }
    [[nodiscard]] bool Is(const void* object) const noexcept { return Get() == object && object != nullptr; }

    void Reset() noexcept
    {
        m_handle.reset();
        m_pointer = nullptr;
        m_aliveAt = 0;
    }
    [[nodiscard]] const std::shared_ptr<ObjectHandle>& RawHandle() const noexcept { return m_handle; }

private:
    template <class U> friend class Ref;
    // The two fields a known-alive answer reads first, the handle after them.
    T* m_pointer = nullptr;
    mutable uint64_t m_aliveAt = 0; // Object::Invalidations() when last found alive; 0: not known
    std::shared_ptr<ObjectHandle> m_handle;
};

// True when the object behind `ref` is alive (the "still exists" test of game code).
template <class T> [[nodiscard]] bool IsAlive(const Ref<T>& ref) noexcept
{
    return ref.Get() != nullptr;
}

} // namespace Engine
