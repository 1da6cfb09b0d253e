#include "Engine/Platform/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Tests never write into the player's own data folder.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("navalbattle-tests-" + std::to_string(::getpid()));
    Engine::DataFolder::SetRoot(data);
    const int result = RUN_ALL_TESTS();
    std::error_code error;
    std::filesystem::remove_all(data, error);
    return result;
}
