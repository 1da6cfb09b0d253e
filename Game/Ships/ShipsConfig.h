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
    // Not stored: the slots of the hull's template, learnt when the catalogue is loaded for a
    // match; -1 while unknown (then every slot id below MAX_HULL_SLOTS counts).
    int32_t slotCount = -1;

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
    // Limits no real catalogue reaches; past them a value is a fault of the file.
    static constexpr int32_t MAX_DECK_SIZE = 64;
    static constexpr int32_t MAX_ENERGY = 1'000'000;
    static constexpr int32_t MAX_HULL_SLOTS = 64;
    static constexpr float MAX_OFFSET = 100.0f; // world units

    int32_t shipsDeckSize = 4;          // ships in a side's dock; ship numbers 0 .. size - 1
    float attachmentMinOffset = 0.1f;   // world units: a slot is occupied by an attachment this close
    float shipSlotCaptureOffset = 0.5f; // world units: the editor's pointer snaps within this distance
    std::vector<HullConfig> hulls;
    std::vector<AttachmentConfig> attachments;

    // Reads the catalogue; failure names the file.
    [[nodiscard]] static ConfigLoad<ShipsConfig> Load(std::string_view path = RESOURCE_PATH);

    // Fills `errors` with a readable message per value that would break a match (an empty
    // list, a deck size or energy out of range, a template nobody registered); true when it
    // stays empty. Templates are checked only when `checkTemplates` (once they are registered).
    [[nodiscard]] bool IsValid(std::vector<std::string>& errors, bool checkTemplates = true) const;

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ShipsConfig, shipsDeckSize, attachmentMinOffset,
                                                shipSlotCaptureOffset, hulls, attachments)
};

} // namespace Game
