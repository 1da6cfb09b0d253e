// Any bytes as a configuration asset or a stored ship: reading must never fault or convert a
// number undefined (the sanitizers abort on that), a value that reads must check without
// fault, and a ship that reads must price without overflow against a catalogue it read.

#include "Engine/Core/Log.h"
#include "Game/Match/SimulationConfig.h"
#include "Game/Ships/ShipDef.h"
#include "Game/Ships/ShipsConfig.h"
#include "GameModules/Storage/RecordJson.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Game;

namespace
{

void Expect(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "ConfigReaderFuzz: %s\n", what);
    std::abort();
}

// A catalogue of every kind, as the shipped one, for ships that read.
ShipsConfig Catalogue()
{
    ShipsConfig config;
    config.hulls = {{"Hull/A", 1, 4, 2}, {"Hull/B", 2, 6, 3}, {"Hull/C", 3, 9, 5}};
    config.attachments = {
        {"Att/Saw", "", 2}, {"Att/Cannon", "", 2}, {"Att/Harpoon", "", 3}, {"Att/Bumper", "", 1}};
    return config;
}

template <class T> std::optional<T> ReadAs(const nlohmann::json& json)
{
    std::string reason;
    std::optional<T> value = RecordJson::Read<T>(json, reason);
    Expect(value.has_value() == reason.empty(), "a refusal without a reason, or a reason without one");
    return value;
}

} // namespace

// Refusals are logged as errors; at fuzzing speed that output is all the run would do.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Exception);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<nlohmann::json> json = RecordJson::ParseObject(text, "fuzz");
    if (!json)
        return 0;
    std::vector<std::string> errors;
    if (const auto ships = ReadAs<ShipsConfig>(*json))
    {
        errors.clear();
        const bool valid = ships->IsValid(errors, false);
        Expect(valid == errors.empty(), "IsValid disagrees with its messages");
        if (valid)
            for (const HullConfig& hull : ships->hulls)
                Expect(hull.initialEnergy <= hull.maxEnergy, "a valid hull costs more than its budget");
    }
    if (const auto rules = ReadAs<SimulationConfig>(*json))
    {
        errors.clear();
        Expect(!rules->IsValid(errors, false), "a tuning without a bot asset passed");
        Expect(!errors.empty(), "no message for a tuning without a bot asset");
    }
    if (const auto ship = ReadAs<ShipDef>(*json))
    {
        const ShipsConfig catalogue = Catalogue();
        const int32_t cost = ship->GetEnergyCost(catalogue);
        Expect(cost >= 0, "a ship of a catalogue without negative energies costs less than nothing");
        int32_t fitted = 0;
        const int32_t leftOff =
            ship->ForEachFitted(catalogue, 5, [&](const ShipAttachmentDef&) { ++fitted; });
        Expect(fitted <= 5, "more attachments fitted than the hull has slots");
        Expect(static_cast<size_t>(fitted + leftOff) == ship->attachments.size(), "entries lost count");
    }
    return 0;
}
