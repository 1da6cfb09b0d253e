/*
 * Passes both bounds unchanged to the engine's process-wide generator.
 */
#include "GameModules/Frame/MinMaxValue.h"

#include "Engine/Core/Random.h"

namespace Game
{

float MinMaxValue::GetRandom() const noexcept
{
    return Engine::Random::Range(min, max);
}

} // namespace Game
