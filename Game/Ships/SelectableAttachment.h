#pragma once
// One button of the ship editor's attachment row: a tile in the world (its collider is what
// the editor's pointer ray hits) holding the attachment's picture and its energy cost.

#include "Engine/Core/Component.h"
#include "Engine/Core/Transform.h"

#include <cstdint>

namespace Engine
{
class Text;
}

namespace Game
{

struct ShipsConfig;

class SelectableAttachment final : public Engine::Component
{
public:
    Engine::Ref<Engine::Transform> m_attachmentContainer; // where the picture goes
    Engine::Ref<Engine::Text> m_energyText;               // "<sprite=0>cost"

    [[nodiscard]] int32_t attachmentId() const noexcept { return m_attachmentId; }

    // Shows catalogue attachment `someAttachmentId`: its picture and "<sprite=0>cost".
    void Init(const ShipsConfig& config, int32_t someAttachmentId);

private:
    int32_t m_attachmentId = 0;
};

} // namespace Game
