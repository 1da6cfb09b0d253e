/*
 * Prices a ship as its hull's initial energy plus the cost of the attachments that ForEachFitted
 * accepts. Entries it leaves off cost nothing.
 */
#include "Game/Ships/ShipDef.h"

#include "Engine/Core/Log.h"
#include "Game/Ships/ShipsConfig.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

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
    // 64 bits: a catalogue's energies can't overflow the sum of one ship.
    int64_t cost = 0;
    // Stays -1 for an unknown hull; ForEachFitted then allows slots up to MAX_HULL_SLOTS, so the
    // attachments are still priced.
    int32_t slotCount = -1;
    if (InRange(config.hulls, hullId))
    {
        const HullConfig& hull = config.hulls[static_cast<size_t>(hullId)];
        cost = hull.initialEnergy;
        slotCount = hull.slotCount;
    }
    else
        Engine::Log::Error(fmt::format("[Ships] hull id {0} is not in the catalogue ({1} hulls)", hullId,
                                       config.hulls.size()));
    // A pass of its own, because ForEachFitted only counts the entries it skips and doesn't tell
    // which they are.
    for (const ShipAttachmentDef& attachment : attachments)
        if (!InRange(config.attachments, attachment.attachmentId))
            Engine::Log::Error(
                fmt::format("[Ships] attachment id {0} is not in the catalogue ({1} attachments)",
                            attachment.attachmentId, config.attachments.size()));
    // Accepted ids are in the catalogue, so they index it directly. With initial energy 5 and
    // attachments costing 3 and 4 both on slot 0, the result is 8.
    ForEachFitted(config, slotCount,
                  [&](const ShipAttachmentDef& attachment)
                  { cost += config.attachments[static_cast<size_t>(attachment.attachmentId)].energyCost; });
    return static_cast<int32_t>(
        std::clamp<int64_t>(cost, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace Game
