// --language runs the game in one language without storing the choice.
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "tests/Support/ProgramRun.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{

using Outcome = Testing::ProgramOutcome;

// Runs the game headless for a few frames in a data folder of its own.
Outcome RunGame(const std::string& arguments, const std::filesystem::path& data)
{
    // LANG=C with LANGUAGE and LC_ALL emptied keeps the machine's own locale from choosing the
    // language, so the default read back from the stored preferences does not depend on where the
    // tests run.
    return Testing::RunCommand(
        std::string("LANG=C LANGUAGE= LC_ALL= SDL_AUDIODRIVER=dummy " NAVAL_BINARY_DIR "/Game/navalbattle ") +
        "--headless --frames 2 --scene GameplayScene --data-dir " + data.string() + " " + arguments +
        " 2>&1");
}

class LanguageOption : public ::testing::Test
{
protected:
    LanguageOption()
        : m_data(std::filesystem::temp_directory_path() /
                 ("navalbattle-language-" + std::to_string(::getpid())))
    {
        // Process ids are reused, so a folder left by an interrupted run could carry a stored
        // language into this one; it goes before the new one is made.
        std::filesystem::remove_all(m_data);
        std::filesystem::create_directories(m_data);
    }
    ~LanguageOption() override { std::filesystem::remove_all(m_data); }

    std::filesystem::path m_data;
};

TEST_F(LanguageOption, AnUnsupportedNameStopsWithTheSupportedOnes)
{
    const Outcome outcome = RunGame("--language Klingon", m_data);
    EXPECT_EQ(outcome.status, 2) << outcome.output;
    EXPECT_NE(outcome.output.find("\"Klingon\" is not a supported language (supported: English German French "
                                  "Spanish Portuguese Russian)"),
              std::string::npos)
        << outcome.output;
}

TEST_F(LanguageOption, ASupportedNameRunsAndIsNotStored)
{
    // One exact name, one in lower case and one shortened ("Port" for Portuguese): the option
    // accepts all three forms. The runs share m_data, so a language stored by one of them would
    // still be there for the check after the loop.
    for (const char* name : {"Russian", "german", "Port"})
    {
        const Outcome outcome = RunGame(std::string("--language ") + name, m_data);
        EXPECT_EQ(outcome.status, 0) << name << "\n" << outcome.output;
        EXPECT_EQ(outcome.output.find("is not a supported language"), std::string::npos) << outcome.output;
    }
    // The stored choice is the system's default (English here), not a run's language.
    Engine::DataFolder::SetRoot(m_data);
    // An EXPECT, not an ASSERT: a failure here must still reach the next line, which puts back the
    // process-wide data root for later tests.
    EXPECT_EQ(Engine::PlayerPrefs::GetString("Localization/Language"), "English");
    Engine::DataFolder::SetRoot(Testing::TestDataRoot());
}

} // namespace
