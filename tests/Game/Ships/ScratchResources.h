/*
 * Saves the global resource root, swaps in a folder of its own on construction, and on destruction
 * restores the root before deleting the folder.
 */
#pragma once
// Points the resources at a scratch folder for a test's lifetime, to write assets into.

#include "Engine/Scenes/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Testing
{

class ScratchResources
{
public:
    // Must be built inside a running test, because current_test_info() is null outside one. The
    // process id in the folder name keeps test processes that run at once apart.
    ScratchResources()
        : m_previous(Engine::Resources::Root()),
          m_folder(std::filesystem::temp_directory_path() /
                   ("ships-config-" + std::to_string(::getpid()) + "-" +
                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::create_directories(m_folder);
        Engine::Resources::SetRoot(m_folder);
    }
    ~ScratchResources()
    {
        Engine::Resources::SetRoot(m_previous);
        std::filesystem::remove_all(m_folder);
    }
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_folder / (name + ".json")) << text;
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

} // namespace Testing
