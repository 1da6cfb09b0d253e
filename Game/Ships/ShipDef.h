#pragma once
// A ship's definition: a hull and the attachments fitted to its slots. This is the record the
// docks, the bot, the editor and the registry pass around and store as JSON
// {"hullId": 0, "attachments": [{"attachmentId": 1, "slotId": 0}]}.

#include "Game/Ships/ShipAttachmentDef.h"
#include "Game/Ships/ShipsConfig.h"
#include "GameModules/Storage/IStorageData.h"

#include <nlohmann/json.hpp>

#include <bitset>
#include <cstdint>
#include <vector>

// Stored texts written by other tools may carry "attachments": null; it reads as an empty list.
template <> struct nlohmann::adl_serializer<std::vector<Game::ShipAttachmentDef>>
{
    static void to_json(json& j, const std::vector<Game::ShipAttachmentDef>& list)
    {
        j = json::array();
        for (const auto& item : list)
            j.push_back(item);
    }
    static void from_json(const json& j, std::vector<Game::ShipAttachmentDef>& list)
    {
        list.clear();
        if (j.is_null())
            return;
        for (const auto& item : j)
            list.push_back(item.get<Game::ShipAttachmentDef>());
    }
};

namespace Game
{

struct ShipDef : IStorageData, IDataNullInitialized
{
    ShipDef() = default;
    ShipDef(int32_t hull, std::vector<ShipAttachmentDef> fitted)
        : hullId(hull), attachments(std::move(fitted))
    {
    }

    int32_t hullId = 0;                         // index into ShipsConfig.hulls
    std::vector<ShipAttachmentDef> attachments; // in the order they were added

    // The hull's initialEnergy plus the energyCost of every attachment the ship is built
    // with (see ForEachFitted), recomputed on each call, at most INT32_MAX. Ids outside the
    // catalogue (a definition that skipped the registry's repair) add nothing and are logged,
    // instead of reading past the lists.
    [[nodiscard]] int32_t GetEnergyCost(const ShipsConfig& config) const;

    // Calls `fitted(entry)` for each attachment entry a hull with `slotCount` slots carries,
    // in list order: its attachment id is in the catalogue, its slot id is a slot of the hull
    // (below ShipsConfig::MAX_HULL_SLOTS when `slotCount` is negative, not known), and no
    // earlier carried entry took that slot. Answers how many entries are left off. Building
    // and pricing both go through here, so a ship costs what it carries.
    template <class Fitted>
    int32_t ForEachFitted(const ShipsConfig& config, int32_t slotCount, Fitted&& fitted) const;

    friend bool operator==(const ShipDef& a, const ShipDef& b)
    {
        return a.hullId == b.hullId && a.attachments == b.attachments;
    }

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ShipDef, hullId, attachments)
};

template <class Fitted>
int32_t ShipDef::ForEachFitted(const ShipsConfig& config, int32_t slotCount, Fitted&& fitted) const
{
    constexpr int32_t maxSlots = ShipsConfig::MAX_HULL_SLOTS;
    const int32_t slots = slotCount < 0 || slotCount > maxSlots ? maxSlots : slotCount;
    const auto attachmentCount = static_cast<int64_t>(config.attachments.size());
    std::bitset<ShipsConfig::MAX_HULL_SLOTS> taken;
    int32_t leftOff = 0;
    for (const ShipAttachmentDef& entry : attachments)
    {
        const bool known = entry.attachmentId >= 0 && entry.attachmentId < attachmentCount;
        if (!known || entry.slotId < 0 || entry.slotId >= slots || taken[static_cast<size_t>(entry.slotId)])
        {
            ++leftOff;
            continue;
        }
        taken[static_cast<size_t>(entry.slotId)] = true;
        fitted(entry);
    }
    return leftOff;
}

} // namespace Game
