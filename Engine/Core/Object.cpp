#include "Engine/Core/Object.h"

namespace Engine
{
namespace
{
uint64_t g_nextInstanceId = 1;
}

Object::Object() : m_handle(std::make_shared<ObjectHandle>()), m_instanceId(g_nextInstanceId++)
{
    m_handle->object = this;
}

Object::~Object()
{
    InvalidateHandle();
}

void Object::InvalidateHandle() noexcept
{
    if (m_handle)
        m_handle->object = nullptr;
}

} // namespace Engine
