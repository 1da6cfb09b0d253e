#pragma once
// Made-up player names, for where an opponent needs one: 420 upper-case nicknames of 1 to 12
// characters (letters, digits, spaces, hyphens, underscores).

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{

class PlayerNames
{
public:
    static constexpr size_t COUNT = 420;

    // One name, uniformly chosen.
    [[nodiscard]] static std::string GetRandomName();
    // `count` different names (fewer when the list is shorter), from a shuffled copy.
    [[nodiscard]] static std::vector<std::string> GetRandomNames(int count);

    [[nodiscard]] static const std::array<std::string_view, COUNT>& Names() noexcept { return s_names; }

private:
    static const std::array<std::string_view, COUNT> s_names;
};

} // namespace Game
