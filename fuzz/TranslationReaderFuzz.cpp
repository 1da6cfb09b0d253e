// Any bytes as a translation file: the reader must never fault, a whole text must read back
// the same after writing, and every value must survive use as a language record and as a
// meaning with variables.

#include "Engine/Core/Log.h"
#include "TarnModules/Localization/CsvReader.h"
#include "TarnModules/Localization/CsvWriter.h"
#include "TarnModules/Localization/Language.h"
#include "TarnModules/Localization/TranslationText.h"
#include "TarnModules/Localization/Translator.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace TarnModules::Localization;

namespace
{

void Expect(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "TranslationReaderFuzz: %s\n", what);
    std::abort();
}

// Writes the values back as text and reads that text again, which has to give the same list. The
// second check catches a reader that got the right values but stopped early or inside an open
// quote.
void CheckRoundTrip(const TranslationText& read)
{
    CsvWriter writer;
    writer.WriteMultiple(read.values);
    CsvReader again(writer.ToString());
    Expect(again.ReadAll() == read.values, "written values read back differently");
    Expect(!again.endedInsideValue() && again.hasReachedEnd(), "written values did not read to their end");
}

void UseValues(const TranslationText& read)
{
    // One translator serves the whole input, so a variable set for one value is still set when
    // later values are translated.
    Translator translator;
    // The cap of 64 bounds the work an input with very many short values can cause.
    for (size_t i = 0; i < read.values.size() && i < 64; ++i)
    {
        const std::string& value = read.values[i];
        (void)Language::FromJson(value);
        const std::string identifier = "ID" + std::to_string(i);
        translator.Learn(identifier, value);
        // Taken before this value's own variable is set. An empty translation is accepted only for
        // an empty value or one holding a '%', which may be a variable that stands for nothing.
        const std::string before = translator.Translate(identifier);
        // The variable's name is cut from the value itself, so the input chooses the names too.
        translator.SetVariable(value.substr(0, 8), "1");
        (void)translator.Translate(identifier);
        Expect(translator.GetSource(identifier) == value, "the first source changed");
        Expect(!before.empty() || value.empty() || value.find('%') != std::string::npos,
               "a meaning without variables translated to nothing");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Exception);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TranslationText read = ReadTranslationText("fuzz", text);
    // A rejection and values exclude each other; neither is also allowed.
    Expect(read.rejection.empty() || read.values.empty(), "a rejected text kept values");
    if (read.IsWhole())
        CheckRoundTrip(read);
    UseValues(read);
    return 0;
}
