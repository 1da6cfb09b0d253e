/*
 * Checks the raw text of a translation file before parsing it. Size, encoding and NUL bytes are
 * tested in turn, and a failure there rejects the whole text with no values. Text that passes goes
 * to the CSV reader; an unclosed quote at the end costs just the last value and marks the result
 * as truncated. Notes collect in the result for the caller to log.
 */
#include "TarnModules/Localization/TranslationText.h"

#include "TarnModules/Localization/CsvReader.h"

#include <fmt/format.h>

#include <algorithm>

namespace TarnModules::Localization
{
namespace
{

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Byte count of the sequence that `lead` opens, 0 for a byte that can't open one.
int SequenceLength(unsigned char lead) noexcept
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only open overlong forms; above 0xF4 the code
    // points would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

size_t LineOf(std::string_view text, size_t offset)
{
    return 1 +
           static_cast<size_t>(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

} // namespace

size_t FindInvalidUtf8(std::string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = SequenceLength(lead);
        // The second test also catches a sequence cut off by the end of the text, and keeps the
        // reads below in bounds.
        if (length == 0 || i + static_cast<size_t>(length) > text.size())
            return i;
        for (int k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return i;
        const auto second = static_cast<unsigned char>(length > 1 ? text[i + 1] : 0);
        // The lead byte alone can't settle these cases: 0xE0 0x9F would encode at most U+07FF,
        // which fits in two bytes, 0xED 0xA0 starts the surrogates at U+D800, and 0xF4 0x90 starts
        // at U+110000.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return i; // overlong, surrogate, or past U+10FFFF
        i += static_cast<size_t>(length);
    }
    return std::string_view::npos;
}

TranslationText ReadTranslationText(std::string_view fileName, std::string_view text)
{
    TranslationText result;
    if (text.size() > MAX_TRANSLATION_FILE_BYTES)
    {
        result.rejection = fmt::format("'{}' holds {} bytes, more than the {} a translation file may hold",
                                       fileName, text.size(), MAX_TRANSLATION_FILE_BYTES);
        return result;
    }
    if (text.starts_with(BYTE_ORDER_MARK))
    {
        result.problems.push_back(fmt::format("'{}' starts with a byte-order mark; it is skipped", fileName));
        // Offsets from here on count from the byte after the mark.
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    if (const size_t bad = FindInvalidUtf8(text); bad != std::string_view::npos)
    {
        result.rejection =
            fmt::format("'{}' is not UTF-8 text (byte 0x{:02X} at offset {}, line {})", fileName,
                        static_cast<unsigned char>(text[bad]), bad, LineOf(text, bad));
        return result;
    }
    // NUL is valid UTF-8, so the check above lets it through.
    if (text.find('\0') != std::string_view::npos)
    {
        result.rejection = fmt::format("'{}' holds NUL bytes, so it is not a text file", fileName);
        return result;
    }
    CsvReader reader(text);
    result.values = reader.ReadAll();
    if (const std::optional<size_t> open = reader.unterminatedValueOffset())
    {
        // `rejection` stays empty, so the kept values are usable although IsWhole() is false.
        result.truncated = true;
        result.problems.push_back(fmt::format("'{}' ends inside a quoted value opened on line {}; that value "
                                              "is dropped and {} values before it kept",
                                              fileName, LineOf(text, *open), result.values.size()));
    }
    return result;
}

} // namespace TarnModules::Localization
