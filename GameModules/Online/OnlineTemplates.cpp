/*
 * Supplies the builder that puts a NetworkManager on the root object of each instance made from
 * the template.
 */
#include "GameModules/Online/OnlineTemplates.h"

#include "Engine/Scenes/Templates.h"
#include "GameModules/Online/NetworkManager.h"

namespace Game
{

void RegisterOnlineTemplates()
{
    Engine::Templates::Register("NetworkManagerHolder",
                                [](Engine::GameObject& root) { root.AddComponent<NetworkManager>(); });
}

} // namespace Game
