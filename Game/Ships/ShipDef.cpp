#include "Game/Ships/ShipDef.h"

#include "Engine/Core/Log.h"
#include "Game/Ships/ShipsConfig.h"

#include <fmt/format.h>

namespace Game
{
namespace
{
template <class List> bool InRange(const List& list, int32_t id) noexcept
{
    return id >= 0 && static_cast<size_t>(id) < list.size();
}
} // namespace

int32_t ShipDef::GetEnergyCost(const ShipsConfig& config) const
{
    int32_t cost = 0;
    if (InRange(config.hulls, hullId))
        cost = config.hulls[static_cast<size_t>(hullId)].initialEnergy;
    else
        Engine::Log::Error(fmt::format("[Ships] hull id {0} is not in the catalogue ({1} hulls)", hullId,
                                       config.hulls.size()));
    for (const ShipAttachmentDef& attachment : attachments)
    {
        if (InRange(config.attachments, attachment.attachmentId))
            cost += config.attachments[static_cast<size_t>(attachment.attachmentId)].energyCost;
        else
            Engine::Log::Error(
                fmt::format("[Ships] attachment id {0} is not in the catalogue ({1} attachments)",
                            attachment.attachmentId, config.attachments.size()));
    }
    return cost;
}

} // namespace Game
