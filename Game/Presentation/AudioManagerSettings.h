#pragma once
// The stored audio switches. Both are kept negated, so a new installation plays sound and
// music.

#include "GameModules/Storage/IStorageData.h"

namespace Game
{

struct AudioManagerSettings final : IStorageData
{
    bool musicDisabled = false;
    bool soundDisabled = false;

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(AudioManagerSettings, musicDisabled, soundDisabled)
};

} // namespace Game
