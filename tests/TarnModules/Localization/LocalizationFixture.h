#pragma once
// A scratch resources folder with translation files written by the test, a data folder of
// its own (stored preferences and the cache), and a module started afresh on first use.

#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scenes/Resources.h"
#include "Engine/UI/Font.h"
#include "TarnModules/Localization/CsvWriter.h"
#include "TarnModules/Localization/Localization.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Testing
{

template <class Base = ::testing::Test> class LocalizationFixtureOf : public Base
{
protected:
    LocalizationFixtureOf() : m_previousResources(Engine::Resources::Root())
    {
        std::filesystem::create_directories(Resources() / "Localization");
        // Texts keep drawing with the shipped font while the translations come from the scratch folder.
        Engine::Font::SetResourcesRoot(std::filesystem::path(NAVAL_SOURCE_DIR) / "resources");
        Engine::Resources::SetRoot(Resources());
        Engine::DataFolder::SetRoot(m_data.Path());
        Engine::PlayerPrefs::DeleteAll();
        TarnModules::Localization::Localization::Shutdown();
        // The system's language is English unless a test says otherwise.
        setenv("LANG", "en_US.UTF-8", 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
    }
    ~LocalizationFixtureOf() override
    {
        TarnModules::Localization::Localization::Shutdown();
        Engine::Resources::SetRoot(m_previousResources);
        Engine::DataFolder::SetRoot(TestDataRoot());
    }

    [[nodiscard]] std::filesystem::path Resources() const { return m_resources.Path() / "resources"; }

    // Writes resources/Localization/<name>.txt with `text` as it is.
    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(Resources() / "Localization" / (name + ".txt"), std::ios::binary) << text;
    }
    // Writes the values quoted, one per line.
    void WriteValues(const std::string& name, const std::vector<std::string>& values) const
    {
        TarnModules::Localization::CsvWriter writer("\n");
        writer.WriteMultiple(values);
        WriteFile(name, writer.ToString());
    }
    // "Languages" with one record per name (id: the name in lower case), and "IDENTIFIERS".
    void WriteLanguages(const std::vector<std::string>& names) const
    {
        std::vector<std::string> records;
        for (const std::string& name : names)
            records.push_back("{\"name\":\"" + name + "\",\"id\":\"" + name.substr(0, 2) + "\"}");
        WriteValues("Languages", records);
    }
    // A small game: three identifiers, English and German.
    void WriteSmallGame() const
    {
        WriteLanguages({"English", "German"});
        WriteValues("IDENTIFIERS", {"QX_PLAY", "QX_LEVEL_X", "QX_BACK"});
        WriteValues("English", {"Play", "Level %level%", "Back"});
        WriteValues("German", {"Spielen", "Stufe %level%", "Zurück"});
    }

    LogCapture m_log; // over a world's own capture, when the base has one

private:
    ScopedTempFolder m_resources;
    ScopedTempFolder m_data;
    std::filesystem::path m_previousResources;
};

using LocalizationFixture = LocalizationFixtureOf<>;

} // namespace Testing
