/*
 * Feeds texts held in memory to the translation reader and checks what it keeps, what it refuses
 * and how it explains itself. Two kinds of fault are kept apart: a text that breaks off keeps the
 * values completed before the break, while one with bad encoding, NUL bytes or too great a size is
 * rejected whole. A table of faulty texts runs through one shared test, and the plain tests cover
 * sound input, the size limit and the UTF-8 check by itself.
 */
#include "TarnModules/Localization/TranslationText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace TarnModules::Localization;

// One faulty text with the outcome expected of it. The fields are filled by position in the table
// below, so their order matters.
struct BadTextCase
{
    const char* name;
    std::string text;
    std::vector<std::string> kept; // values still read
    bool rejected;
    bool truncated;
    const char* noted; // part of the note or rejection that explains it
};

class BadTranslationText : public ::testing::TestWithParam<BadTextCase>
{
};

TEST_P(BadTranslationText, IsReadAsFarAsItIsSoundAndExplained)
{
    const BadTextCase& c = GetParam();
    const TranslationText read = ReadTranslationText("Russian", c.text);
    EXPECT_EQ(read.values, c.kept);
    EXPECT_EQ(!read.rejection.empty(), c.rejected);
    EXPECT_EQ(read.truncated, c.truncated);
    EXPECT_EQ(read.IsWhole(), !c.rejected && !c.truncated);
    // An explanation may be in the rejection or among the problems, so both are joined before the
    // search.
    std::string notes = read.rejection;
    for (const std::string& problem : read.problems)
        notes += "\n" + problem;
    EXPECT_NE(notes.find(c.noted), std::string::npos) << notes;
    // The name passed to the reader must appear in quotes, so a message tells which file it is
    // about.
    EXPECT_NE(notes.find("'Russian'"), std::string::npos) << "the file is named: " << notes;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadTranslationText,
    ::testing::Values(
        BadTextCase{"Truncated", "\"Играть\"\n\"Наз", {"Играть"}, false, true, "line 2"},
        BadTextCase{"UnterminatedQuote", "\"a\"\n\"b\"\n\"c, \"\"d\n", {"a", "b"}, false, true, "line 3"},
        BadTextCase{"ByteOrderMark", "\xEF\xBB\xBF\"a\",\"b\"", {"a", "b"}, false, false, "byte-order mark"},
        BadTextCase{"Latin1", "\"caf\xE9\"", {}, true, false, "not UTF-8"},
        BadTextCase{"Utf16", std::string("\xFF\xFE\"\0a\0\"\0", 8), {}, true, false, "not UTF-8"},
        BadTextCase{"OverlongSlash", "\"\xC0\xAF\"", {}, true, false, "offset 1"},
        BadTextCase{"Surrogate", "\"\xED\xA0\x80\"", {}, true, false, "not UTF-8"},
        BadTextCase{"CutSequence", "\"ok\"\xD0", {}, true, false, "not UTF-8"},
        BadTextCase{"NulBytes", std::string("\"a\0b\"", 5), {}, true, false, "NUL"},
        BadTextCase{"Huge", std::string(MAX_TRANSLATION_FILE_BYTES + 1, ' '), {}, true, false, "more than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranslationText, ASoundTextIsWholeWithNoNotes)
{
    // The variable comes through untouched: the reader does not interpret percent signs.
    const TranslationText read = ReadTranslationText("English", "\"Play\"\n\"Level %level%\"\n\"Ё ёж…\"");
    EXPECT_TRUE(read.IsWhole());
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.values, (std::vector<std::string>{"Play", "Level %level%", "Ё ёж…"}));
}

// The two quotes count towards the limit, so the value is two bytes shorter. One byte more in the
// file is the Huge case above, which is rejected.
TEST(TranslationText, TheLargestAllowedTextIsRead)
{
    std::string text = "\"" + std::string(MAX_TRANSLATION_FILE_BYTES - 2, 'x') + "\"";
    const TranslationText read = ReadTranslationText("Big", text);
    ASSERT_TRUE(read.IsWhole());
    ASSERT_EQ(read.values.size(), 1u);
    EXPECT_EQ(read.values[0].size(), MAX_TRANSLATION_FILE_BYTES - 2);
}

TEST(TranslationText, FindsTheFirstInvalidUtf8Byte)
{
    struct Case
    {
        std::string text;
        // Offset of the first byte of the faulty sequence, or npos for valid text. A sequence that
        // is cut short is reported at its start, not where the bytes run out.
        size_t bad;
    };
    const Case cases[] = {
        {"plain", std::string::npos},
        {"\xF0\x9F\x9A\xA2 ship", std::string::npos}, // a four-byte sequence
        {"\xF4\x90\x80\x80", 0},                      // past U+10FFFF
        {"ab\x80", 2},                                // a lone continuation byte
        {"\xE2\x82", 0},                              // cut short
        {"\xE0\x80\xAF", 0},                          // overlong three-byte form
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindInvalidUtf8(c.text), c.bad) << c.text;
}

} // namespace
