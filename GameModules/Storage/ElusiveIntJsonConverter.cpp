/*
 * Turns a JSON token into an optional 32-bit number and leaves the fallback to ReadJson.
 * TokenValue sends strings and integer tokens through the same text parser, so both obey one range
 * check, while floats are tested as doubles. An unusable token gives no number rather than an
 * exception, and ReadJson then keeps the existing value or uses 0.
 */
#include "GameModules/Storage/ElusiveIntJsonConverter.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace Game
{
namespace
{

std::optional<int32_t> ParseInt32(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    // from_chars takes no leading plus, so " +12 " is trimmed to "+12" and parsed as "12". "+-5"
    // keeps its plus and is refused.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "3000000000" fails with a range error, while "12a" parses as 12 but
    // stops before the end.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The token as a 32-bit integer, the way its text reads.
std::optional<int32_t> TokenValue(const nlohmann::json& token)
{
    if (token.is_string())
        return ParseInt32(token.get_ref<const std::string&>());
    if (token.is_number_integer())
        return ParseInt32(token.dump());
    if (token.is_number_float())
    {
        // A whole float reads as its digits ("12.0" is 12).
        const double value = token.get<double>();
        // The range test must come before the cast, which is undefined for a double outside
        // int32_t. NaN fails the first comparison, infinity the range.
        if (std::trunc(value) == value && value >= std::numeric_limits<int32_t>::min() &&
            value <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(value);
    }
    return std::nullopt;
}

} // namespace

void ElusiveIntJsonConverter::WriteJson(nlohmann::json& writer, const ElusiveInt* value)
{
    writer = value ? value->Get() : 0;
}

ElusiveInt ElusiveIntJsonConverter::ReadJson(const nlohmann::json& reader, const ElusiveInt* existingValue)
{
    if (const std::optional<int32_t> number = TokenValue(reader))
        return ElusiveInt(*number);
    return existingValue ? ElusiveInt(*existingValue) : ElusiveInt(0);
}

} // namespace Game
