/*
 * Fills one attachment tile: stores the id, replaces the picture under the container and writes
 * the energy cost. ShipEditorDragAndDrop reads the stored id when the pointer lands on the tile.
 */
#include "Game/Ships/SelectableAttachment.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/UI/Text.h"
#include "Game/Ships/ShipsConfig.h"

#include <fmt/format.h>

#include <vector>

namespace Game
{

void SelectableAttachment::Init(const ShipsConfig& config, int32_t someAttachmentId)
{
    // Stored before the range check, so attachmentId() also reports an id the catalogue lacks; the
    // picture and text then stay as they were.
    m_attachmentId = someAttachmentId;
    if (someAttachmentId < 0 || static_cast<size_t>(someAttachmentId) >= config.attachments.size())
    {
        Engine::Log::Error(
            fmt::format("SelectableAttachment: attachment id {} is not in the catalogue", someAttachmentId));
        return;
    }
    const AttachmentConfig& row = config.attachments[static_cast<size_t>(someAttachmentId)];
    if (m_attachmentContainer)
    {
        // Old pictures go before the new one is created, so a repeated Init doesn't stack them.
        for (Engine::Transform* child : Engine::Transform::ChildList(m_attachmentContainer->Children()))
            Engine::DestroyImmediate(child->GetGameObject());
        if (const Engine::Template picture = Engine::Templates::Load(row.ingameUiTemplate))
        {
            Engine::GameObject& shown = Engine::Instantiate(picture, m_attachmentContainer.Get());
            shown.GetTransform().SetLocalPosition(Engine::Vector3(0.0f));
        }
        else
            Engine::Log::Warning("SelectableAttachment: no picture template \"" + row.ingameUiTemplate +
                                 "\"");
    }
    // Only {0} is a format field: a cost of 3 gives "<sprite=0>3".
    if (m_energyText)
        m_energyText->SetText(fmt::format("<sprite=0>{0}", row.energyCost));
}

} // namespace Game
