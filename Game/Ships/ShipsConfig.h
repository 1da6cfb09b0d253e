#pragma once
// The ship catalogue: every hull and every attachment with its template and energy figures.
// Hull and attachment ids are indexes into the two lists. Loaded from "ShipsConfig".

#include "Engine/Scenes/Templates.h"
#include "Game/Ships/ConfigAsset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game
{

// One hull. The catalogue's `template` is `templatePath` here (and in the JSON): a C++ keyword.
struct HullConfig
{
    std::string templatePath;  // resource path of the hull template (a `Ship`)
    int32_t initialEnergy = 0; // energy cost of the bare hull
    int32_t maxEnergy = 0;     // the editor refuses attachments that would cost more than this

    [[nodiscard]] Engine::Template LoadTemplate() const { return Engine::Templates::Load(templatePath); }

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(HullConfig, templatePath, initialEnergy, maxEnergy)
};

// One attachment kind.
struct AttachmentConfig
{
    std::string templatePath;     // resource path of the attachment template (a `ShipAttachment`)
    std::string ingameUiTemplate; // resource path of its picture on the editor's picker button
    int32_t energyCost = 0;       // energy added to a ship's cost

    [[nodiscard]] Engine::Template LoadTemplate() const { return Engine::Templates::Load(templatePath); }

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(AttachmentConfig, templatePath, ingameUiTemplate, energyCost)
};

struct ShipsConfig
{
    static constexpr const char* RESOURCE_PATH = "ShipsConfig";

    int32_t shipsDeckSize = 4;          // ships in a side's dock; ship numbers 0 .. size - 1
    float attachmentMinOffset = 0.1f;   // world units: a slot is occupied by an attachment this close
    float shipSlotCaptureOffset = 0.5f; // world units: the editor's pointer snaps within this distance
    std::vector<HullConfig> hulls;
    std::vector<AttachmentConfig> attachments;

    // Reads the catalogue; failure names the file.
    [[nodiscard]] static ConfigLoad<ShipsConfig> Load(std::string_view path = RESOURCE_PATH);

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ShipsConfig, shipsDeckSize, attachmentMinOffset,
                                                shipSlotCaptureOffset, hulls, attachments)
};

} // namespace Game
