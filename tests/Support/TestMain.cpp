#include "Engine/Platform/DataFolder.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Tests never write into the player's own data folder.
    Engine::DataFolder::SetRoot(Testing::TestDataRoot());
    const int result = RUN_ALL_TESTS();
    std::error_code error;
    std::filesystem::remove_all(Testing::TestDataRoot(), error);
    return result;
}
