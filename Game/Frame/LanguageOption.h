#pragma once
// --language NAME: the language of one run (screenshots included), without changing the
// player's stored choice.

#include <optional>
#include <ostream>
#include <string>

namespace Game
{

// When `language` names a supported language, switches to it for this run. False (and the
// supported names written to `err`) when it names none.
[[nodiscard]] bool ApplyLanguageOption(const std::optional<std::string>& language, std::ostream& err);

} // namespace Game
