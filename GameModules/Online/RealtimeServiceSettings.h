#pragma once
// The application's settings of the realtime service: which server to reach and how, read
// from the asset "RealtimeServiceSettings" in resources/. A run may point the game at
// another server (--realtime HOST:PORT); a missing asset is logged once and the code's
// defaults (a server on this machine) stand.

#include "External/Realtime/RealtimeClient.h"

#include <optional>
#include <string>
#include <string_view>

namespace Game
{

class RealtimeServiceSettings
{
public:
    static constexpr std::string_view RESOURCE_PATH = "RealtimeServiceSettings";

    // The asset's settings, with the run's override of host and port applied.
    [[nodiscard]] static Realtime::ClientSettings Load();

    // Points this run at HOST:PORT; false when the text is not of that form.
    static bool SetOverride(std::string_view hostAndPort);
    static void ClearOverride();
    // "HOST:PORT" split; none for a malformed text (the port must be 1 to 65535).
    [[nodiscard]] static std::optional<std::pair<std::string, uint16_t>>
    ParseHostAndPort(std::string_view text);
};

} // namespace Game
