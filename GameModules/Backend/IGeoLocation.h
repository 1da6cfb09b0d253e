#pragma once
// The player's country, as the game's geo service answered it.

#include <string>

namespace Game
{

class IGeoLocation
{
public:
    virtual ~IGeoLocation() = default;
    [[nodiscard]] virtual bool hasCountryCode() const = 0;
    [[nodiscard]] virtual std::string countryCode() const = 0;
};

} // namespace Game
