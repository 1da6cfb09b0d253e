#include "Engine/Platform/Files.h"

#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

using Engine::Files;
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test
{
protected:
    // Names in the folder other than the expected ones (a temporary file left behind).
    [[nodiscard]] std::vector<std::string> Entries(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Testing::ScopedTempFolder m_folder;
    Testing::LogCapture m_log;
};

TEST_F(FilesTest, WritesReadBackExactlyAndReplaceWithoutLeftovers)
{
    const fs::path path = m_folder.Path() / "ships" / "deep" / "2.json";
    const std::string texts[] = {"{\"hullId\":1}", "", std::string("a\0b", 3), "Кораблик ⚓",
                                 std::string(1 << 20, 'x')};
    for (const std::string& text : texts)
    {
        ASSERT_TRUE(Files::WriteTextAtomic(path, text));
        EXPECT_EQ(Files::ReadText(path), text);
    }
    EXPECT_EQ(Entries(path.parent_path()), std::vector<std::string>{"2.json"});
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(FilesTest, MissingFileReadsAsNoneAndRemovesQuietly)
{
    const fs::path path = m_folder.Path() / "absent.json";
    EXPECT_FALSE(Files::Exists(path));
    EXPECT_EQ(Files::ReadText(path), std::nullopt);
    EXPECT_TRUE(Files::Remove(path));

    ASSERT_TRUE(Files::WriteTextAtomic(path, "x"));
    EXPECT_TRUE(Files::Exists(path));
    EXPECT_TRUE(Files::Remove(path));
    EXPECT_FALSE(Files::Exists(path));
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(FilesTest, FolderThatIsAFileFailsAndIsReported)
{
    const fs::path blocker = m_folder.Path() / "blocker";
    std::ofstream(blocker) << "not a folder";
    EXPECT_FALSE(Files::WriteTextAtomic(blocker / "ships" / "0.json", "{}"));
    EXPECT_TRUE(m_log.Contains("[Files]"));
}

// A failed replacement leaves the previous text in place and no temporary file behind.
TEST_F(FilesTest, FailedWriteKeepsThePreviousFile)
{
    const fs::path path = m_folder.Path() / "ships" / "0.json";
    ASSERT_TRUE(Files::WriteTextAtomic(path, "old"));
    {
        Testing::ScopedFileSizeLimit fullDisk(1024);
        EXPECT_FALSE(Files::WriteTextAtomic(path, std::string(64 * 1024, 'n')));
    }
    {
        Testing::ScopedReadOnlyFolder readOnly(path.parent_path());
        EXPECT_FALSE(Files::WriteTextAtomic(path, "new"));
    }
    EXPECT_EQ(Files::ReadText(path), "old");
    EXPECT_EQ(Entries(path.parent_path()), std::vector<std::string>{"0.json"});
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 2);
}

} // namespace
