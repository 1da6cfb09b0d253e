// The realtime server's packet reader: whatever bytes arrive, decoding answers a message or
// nothing, never reads past the packet, and a message it answers encodes back to the very
// bytes it came from. Lobby filters inside join requests go through the filter parser and
// are evaluated against a room.

#include "External/Realtime/Protocol.h"
#include "tools/navalrealtime/SqlFilter.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> packet(data, size);
    if (const std::optional<Realtime::ClientMessage> message = Realtime::DecodeClientMessage(packet))
    {
        const std::vector<uint8_t> again = Realtime::Encode(*message);
        if (!std::equal(again.begin(), again.end(), packet.begin(), packet.end()))
            std::abort(); // the reader accepted bytes that do not mean what it read
        if (const auto* join = std::get_if<Realtime::ToServer::JoinRandomOrCreate>(&*message))
            if (const auto filter = NavalRealtime::SqlFilter::Parse(join->filter))
                (void)filter->Matches(join->options.customProperties);
    }
    if (const std::optional<Realtime::ServerMessage> message = Realtime::DecodeServerMessage(packet))
        (void)Realtime::Encode(*message);
    return 0;
}
