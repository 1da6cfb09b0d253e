#include "Engine/Core/Object.h"

namespace Engine
{
namespace
{
uint64_t g_nextInstanceId = 1;
}

// The handle and its count share one pooled block.
Object::Object()
    : m_handle(std::allocate_shared<ObjectHandle>(PoolAllocator<ObjectHandle>())),
      m_instanceId(g_nextInstanceId++)
{
    m_handle->object = this;
}

Object::~Object()
{
    InvalidateHandle();
}

void Object::InvalidateHandle() noexcept
{
    if (m_handle && m_handle->object)
    {
        m_handle->object = nullptr;
        ++s_invalidations;
    }
}

} // namespace Engine
