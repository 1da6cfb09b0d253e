#pragma once
// One fitted attachment of a ship definition: which kind, on which slot.

#include <nlohmann/json.hpp>

#include <cstdint>

namespace Game
{

struct ShipAttachmentDef
{
    int32_t attachmentId = 0; // index into ShipsConfig.attachments
    int32_t slotId = 0;       // index into the hull template's ordered slot list

    friend bool operator==(const ShipAttachmentDef&, const ShipAttachmentDef&) = default;

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ShipAttachmentDef, attachmentId, slotId)
};

} // namespace Game
