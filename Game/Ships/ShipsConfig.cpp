/*
 * Loads the ship catalogue and checks its values. IsValid does not stop at the first fault but
 * appends one message after another, so a single run reports everything it finds.
 */
#include "Game/Ships/ShipsConfig.h"

#include <fmt/format.h>

namespace Game
{

ConfigLoad<ShipsConfig> ShipsConfig::Load(std::string_view path)
{
    return LoadConfigAsset<ShipsConfig>(path);
}

bool ShipsConfig::IsValid(std::vector<std::string>& errors, bool checkTemplates) const
{
    // The list may already hold messages from other checks, so success means that nothing was
    // added here, not that the list is empty.
    const size_t before = errors.size();
    CheckConfigRange(errors, "shipsDeckSize", shipsDeckSize, 1, MAX_DECK_SIZE);
    CheckConfigRange(errors, "attachmentMinOffset", attachmentMinOffset, 0.0f, MAX_OFFSET);
    CheckConfigRange(errors, "shipSlotCaptureOffset", shipSlotCaptureOffset, 0.0f, MAX_OFFSET);
    // Repaired ids fall back to 0, so both lists need a first entry.
    if (hulls.empty())
        errors.emplace_back("hulls is empty; it needs at least one hull");
    if (attachments.empty())
        errors.emplace_back("attachments is empty; it needs at least one attachment");
    for (size_t i = 0; i < hulls.size(); ++i)
    {
        const HullConfig& hull = hulls[i];
        const std::string name = fmt::format("hulls[{}]", i);
        CheckConfigRange(errors, name + ".initialEnergy", hull.initialEnergy, 0, MAX_ENERGY);
        // The lower bound is the hull's own initialEnergy, because a bare hull must fit its
        // budget: an initialEnergy of 50 with a maxEnergy of 40 is reported.
        CheckConfigRange(errors, name + ".maxEnergy", hull.maxEnergy, hull.initialEnergy, MAX_ENERGY);
        // Looks the path up among the registered templates, so before registration callers must
        // pass checkTemplates as false.
        if (checkTemplates && !Engine::Templates::Exists(hull.templatePath))
            errors.push_back(
                fmt::format("{}.templatePath is \"{}\"; no such hull template", name, hull.templatePath));
    }
    for (size_t i = 0; i < attachments.size(); ++i)
    {
        const AttachmentConfig& attachment = attachments[i];
        const std::string name = fmt::format("attachments[{}]", i);
        CheckConfigRange(errors, name + ".energyCost", attachment.energyCost, 0, MAX_ENERGY);
        if (checkTemplates && !Engine::Templates::Exists(attachment.templatePath))
            errors.push_back(fmt::format("{}.templatePath is \"{}\"; no such attachment template", name,
                                         attachment.templatePath));
    }
    return errors.size() == before;
}

} // namespace Game
