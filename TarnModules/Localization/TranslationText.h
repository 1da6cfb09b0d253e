#pragma once
// Checks and reads the text of one translation file. Files come from the resources or from a
// downloaded copy, so any text may arrive: too large, not UTF-8, with a byte-order mark, or
// cut off inside a value. The reader never fails; it says what it found.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace TarnModules::Localization
{

// Larger files are refused unread: the shipped ones are a few kilobytes.
inline constexpr size_t MAX_TRANSLATION_FILE_BYTES = 4u * 1024u * 1024u;

struct TranslationText
{
    std::vector<std::string> values;
    // Faults that make the text unusable as a whole (too large, not UTF-8): `values` is empty.
    std::string rejection;
    // The text ended inside a value; the values before it were kept.
    bool truncated = false;
    // Readable notes about what was wrong, one per fault, for the log.
    std::vector<std::string> problems;

    // Whole: read to its end with nothing dropped.
    [[nodiscard]] bool IsWhole() const noexcept { return rejection.empty() && !truncated; }
};

// Reads `text`, the content of the file named `fileName` (the name goes into the notes).
[[nodiscard]] TranslationText ReadTranslationText(std::string_view fileName, std::string_view text);

// The offset of the first byte that breaks UTF-8 (overlong forms, surrogates and code points
// past U+10FFFF included), or npos when the text is valid.
[[nodiscard]] size_t FindInvalidUtf8(std::string_view text) noexcept;

} // namespace TarnModules::Localization
