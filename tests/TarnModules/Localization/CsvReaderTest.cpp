/*
 * Pins down the quoted-value format from both sides: a table of layouts and single tests feed text
 * to CsvReader, then CsvWriter's output is checked and read back. A value is what stands between
 * double quotes, with a doubled quote inside standing for one. Text outside quotes is skipped,
 * which is why commas, spaces and line ends all serve as separators.
 */
#include "TarnModules/Localization/CsvReader.h"

#include "TarnModules/Localization/CsvWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using TarnModules::Localization::CsvReader;
using TarnModules::Localization::CsvWriter;
using Values = std::vector<std::string>;

struct ReadCase
{
    const char* name;
    std::string text;
    Values expected;
};

class CsvReaderCases : public ::testing::TestWithParam<ReadCase>
{
};

// ReadAll has to run first, since the two flags describe where reading stopped.
TEST_P(CsvReaderCases, ReadsTheValuesInOrder)
{
    CsvReader reader(GetParam().text);
    EXPECT_EQ(reader.ReadAll(), GetParam().expected);
    EXPECT_TRUE(reader.hasReachedEnd());
    EXPECT_FALSE(reader.endedInsideValue());
}

// In EmptyValues the text "","""" gives an empty value and then a single quote: the outer pair
// encloses, the inner pair collapses to one. The case names become test names, so they are limited
// to letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CsvReaderCases,
    ::testing::Values(
        ReadCase{"CommaAndLineEnd", "\"a\",\"b\"\"c\"\n\"d\"", {"a", "b\"c", "d"}},
        ReadCase{"SpacesInstead", "\"a\" \"b\"\"c\" \"d\"", {"a", "b\"c", "d"}},
        ReadCase{"OnePerLine", "\"a\"\n\"b\"\"c\"\n\"d\"\n", {"a", "b\"c", "d"}},
        ReadCase{
            "LabelsOutsideQuotesIgnored", "ONE \"a\"\nTWO, \"b\"\"c\" ;THREE\t\"d\"", {"a", "b\"c", "d"}},
        ReadCase{"ValueOverSeveralLines", "\"first\nsecond\r\nthird\"", {"first\nsecond\r\nthird"}},
        ReadCase{"EmptyValues", "\"\",\"\"\"\"", {"", "\""}},
        ReadCase{"NoValuesAtAll", "just words, no quotes\n", {}}, ReadCase{"EmptyText", "", {}},
        ReadCase{"UnicodeKeptAsBytes", "\"Корабль\",\"Énergie…\"", {"Корабль", "Énergie…"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, TheCharacterAfterAClosingQuoteGoesWithIt)
{
    // The 'x' after "a" is consumed with the quote; reading goes on at the next quote.
    CsvReader reader(std::string_view("\"a\"x\"b\""));
    EXPECT_EQ(reader.Read(), "a");
    EXPECT_FALSE(reader.hasReachedEnd());
    EXPECT_EQ(reader.Read(), "b");
    EXPECT_TRUE(reader.hasReachedEnd());
    // Past the end Read gives nullopt, which keeps "no more values" apart from an empty value.
    EXPECT_EQ(reader.Read(), std::nullopt);
}

TEST(CsvReader, AValueLeftOpenIsDroppedAndReported)
{
    const std::string text = "\"kept\"\n\"never closed";
    CsvReader reader(text);
    EXPECT_EQ(reader.ReadAll(), Values{"kept"});
    EXPECT_TRUE(reader.endedInsideValue());
    // The offset is that of the opening quote: "kept" with its quotes fills 0 to 5, the line end
    // is 6, so the open value starts at 7.
    EXPECT_EQ(reader.unterminatedValueOffset(), text.find("\"never"));
    EXPECT_TRUE(reader.hasReachedEnd());
}

TEST(CsvReader, ADoubledQuoteAtTheEndLeavesTheValueOpen)
{
    // The last two quotes read as one escaped quote, so the value a" is still open when the text
    // ends.
    CsvReader reader(std::string_view("\"a\"\""));
    EXPECT_EQ(reader.Read(), std::nullopt);
    EXPECT_TRUE(reader.endedInsideValue());
}

TEST(CsvReader, ANullTextIsAProgrammingFault)
{
    const char* none = nullptr;
    EXPECT_THROW({ CsvReader reader(none); }, std::invalid_argument);
}

TEST(CsvWriter, QuotesEveryValueDoublesQuotesAndSeparates)
{
    CsvWriter writer;
    writer.Write("plain");
    writer.Write("say \"hi\"");
    writer.Write("");
    // An empty value still writes its pair of quotes, and the separator stands between values, not
    // after the last one.
    EXPECT_EQ(writer.ToString(), "\"plain\",\"say \"\"hi\"\"\",\"\"");
    writer.Clear();
    EXPECT_EQ(writer.ToString(), "");
    CsvWriter lines("\n");
    lines.WriteMultiple(Values{"a", "b"});
    EXPECT_EQ(lines.ToString(), "\"a\"\n\"b\"");
}

TEST(CsvWriter, NullValuesAreProgrammingFaults)
{
    CsvWriter writer;
    const char* none = nullptr;
    EXPECT_THROW(writer.Write(none), std::invalid_argument);
}

TEST(CsvWriter, WhatItWritesReadsBackTheSame)
{
    // Chosen to collide with the format: quotes at either end, separators and line breaks inside,
    // and non-ASCII bytes. The value made of two quotes, for instance, is written as six.
    const Values values{"", "\"", "\"\"", "a,b", "line\nbreak", "end\"", "\"start", "Ünïcödé ру"};
    // Values need something between them: a closing quote right before an opening one reads
    // as a doubled quote.
    for (const char* separator : {",", "\n", " ; "})
    {
        CsvWriter writer(separator);
        writer.WriteMultiple(values);
        CsvReader reader(writer.ToString());
        EXPECT_EQ(reader.ReadAll(), values) << "separator \"" << separator << "\"";
    }
}

} // namespace
