/*
 * Conceal adds the current offset and Reveal subtracts it, so a value masked before Refresh must
 * be revealed before it and masked again afterwards.
 */
#include "GameModules/Storage/IntConcealer.h"

namespace Game
{

int32_t IntConcealer::Conceal(int32_t value)
{
    // Unsigned addition wraps, where signed overflow would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(value) +
                                m_randomOffsets[static_cast<size_t>(m_offsetIndex)]);
}

int32_t IntConcealer::Reveal(int32_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) -
                                m_randomOffsets[static_cast<size_t>(m_offsetIndex)]);
}

void IntConcealer::Refresh()
{
    // Index 7 goes back to 0.
    m_offsetIndex = (m_offsetIndex + 1) % static_cast<int>(m_randomOffsets.size());
}

} // namespace Game
