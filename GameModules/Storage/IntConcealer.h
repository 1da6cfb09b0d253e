#pragma once
// Masks 32-bit integers by adding one of eight fixed offsets, a different one after each
// Refresh; arithmetic wraps, so every value round-trips.

#include "GameModules/Storage/Elusive.h"

#include <array>
#include <cstdint>

namespace Game
{

class IntConcealer final : public IConcealer<int32_t>
{
public:
    [[nodiscard]] int32_t Conceal(int32_t value) override;
    [[nodiscard]] int32_t Reveal(int32_t value) override;
    void Refresh() override;

    [[nodiscard]] int OffsetIndex() const noexcept { return m_offsetIndex; }

private:
    static constexpr std::array<uint32_t, 8> m_randomOffsets = {
        0x6B8B4567u, 0x327B23C6u, 0x643C9869u, 0x66334873u,
        0x74B0DC51u, 0x19495CFFu, 0x2AE8944Au, 0x625558ECu,
    };
    int m_offsetIndex = 0; // the offset in use, 0..7
};

} // namespace Game
