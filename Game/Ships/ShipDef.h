#pragma once
// A ship's definition: a hull and the attachments fitted to its slots. This is the record the
// docks, the bot, the editor and the registry pass around and store as JSON
// {"hullId": 0, "attachments": [{"attachmentId": 1, "slotId": 0}]}.

#include "Game/Ships/ShipAttachmentDef.h"
#include "GameModules/Storage/IStorageData.h"

#include <nlohmann/json.hpp>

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

struct ShipsConfig;

struct ShipDef : IStorageData, IDataNullInitialized
{
    ShipDef() = default;
    ShipDef(int32_t hull, std::vector<ShipAttachmentDef> fitted)
        : hullId(hull), attachments(std::move(fitted))
    {
    }

    int32_t hullId = 0;                         // index into ShipsConfig.hulls
    std::vector<ShipAttachmentDef> attachments; // in the order they were added

    // The hull's initialEnergy plus every attachment's energyCost, recomputed on each call.
    // Ids outside the catalogue (a definition that skipped the registry's repair) add nothing
    // and are logged, instead of reading past the lists.
    [[nodiscard]] int32_t GetEnergyCost(const ShipsConfig& config) const;

    friend bool operator==(const ShipDef& a, const ShipDef& b)
    {
        return a.hullId == b.hullId && a.attachments == b.attachments;
    }

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ShipDef, hullId, attachments)
};

} // namespace Game
