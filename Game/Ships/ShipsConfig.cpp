#include "Game/Ships/ShipsConfig.h"

namespace Game
{

ConfigLoad<ShipsConfig> ShipsConfig::Load(std::string_view path)
{
    return LoadConfigAsset<ShipsConfig>(path);
}

} // namespace Game
