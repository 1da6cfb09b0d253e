#include "Engine/Platform/DataFolder.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // No sound device in tests. (The test properties carry one variable only: a list given
    // to test discovery arrives cut at its first ';', so the video driver goes there.)
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Tests never write into the player's own data folder.
    Engine::DataFolder::SetRoot(Testing::TestDataRoot());
    const int result = RUN_ALL_TESTS();
    std::error_code error;
    std::filesystem::remove_all(Testing::TestDataRoot(), error);
    return result;
}
