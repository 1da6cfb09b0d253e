#pragma once
// The object templates of online play.

namespace Game
{

// Registers "NetworkManagerHolder": an object with the NetworkManager (which keeps itself
// across scene loads).
void RegisterOnlineTemplates();

} // namespace Game
