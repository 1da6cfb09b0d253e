#pragma once
// What the realtime client and server agree on about the ENet transport.

#include <cstddef>
#include <cstdint>

namespace Realtime
{

inline constexpr uint8_t CHANNEL_RELIABLE = 0; // every message but the clock's, in order
inline constexpr uint8_t CHANNEL_CLOCK = 1;    // pings and pongs, unreliable
inline constexpr size_t CHANNEL_COUNT = 2;
// ENet assembles packets up to this size; the protocol refuses anything above its own limit,
// so an oversized packet reaches the reader and is refused there, with its sender named.
inline constexpr uint32_t MAX_TRANSPORT_PACKET_BYTES = 64 * 1024;

// Initialises ENet once per process (it stays up until exit).
void EnsureEnet();

} // namespace Realtime
