/*
 * Exercises the file helpers on a real temporary folder, new for each test, together with a
 * capture of the log. Besides the text that reads back, the tests compare the folder's whole
 * listing, so a forgotten temporary file fails them, and the log shows whether a call stayed quiet
 * or reported its failure. Failures come from real conditions: a file in a folder's place, a file
 * size limit, a read-only folder and the pid of a process that has ended.
 */
#include "Engine/Platform/Files.h"

#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
        // A directory iterator gives names in no set order, so they are sorted to compare with
        // fixed lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    Testing::ScopedTempFolder m_folder;
    Testing::LogCapture m_log;
};

TEST_F(FilesTest, WritesReadBackExactlyAndReplaceWithoutLeftovers)
{
    // Neither "ships" nor "deep" exists yet: the first write has to create both.
    const fs::path path = m_folder.Path() / "ships" / "deep" / "2.json";
    // The empty text must fully displace the 12 bytes written before it. The text with a null
    // inside needs its length of 3, or the string would end after "a". The last is 1 MiB.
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
    // No file is told apart from an empty one, which reads back as an empty string.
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
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // write below.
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
        // 64 KiB against a limit of 1024 bytes: the write breaks off in its content, not when the
        // file is opened. The braces lift the limit before the next case.
        Testing::ScopedFileSizeLimit fullDisk(1024);
        EXPECT_FALSE(Files::WriteTextAtomic(path, std::string(64 * 1024, 'n')));
    }
    {
        Testing::ScopedReadOnlyFolder readOnly(path.parent_path());
        EXPECT_FALSE(Files::WriteTextAtomic(path, "new"));
    }
    EXPECT_EQ(Files::ReadText(path), "old");
    EXPECT_EQ(Entries(path.parent_path()), std::vector<std::string>{"0.json"});
    // One error for each of the two failed writes.
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 2);
}

TEST_F(FilesTest, MoveAsideNeverReplacesAnEarlierCopy)
{
    const fs::path file = m_folder.Path() / "0.json";
    for (const char* text : {"first", "second", "third"})
    {
        ASSERT_TRUE(Files::WriteTextAtomic(file, text));
        EXPECT_TRUE(Files::MoveAside(file, "unreadable").has_value()) << text;
    }
    // The first copy gets the plain suffix and numbering starts at 2 with the second, so an
    // earlier copy keeps both its name and its text.
    EXPECT_EQ(Entries(m_folder.Path()),
              (std::vector<std::string>{"0.json.unreadable", "0.json.unreadable.2", "0.json.unreadable.3"}));
    EXPECT_EQ(Files::ReadText(m_folder.Path() / "0.json.unreadable"), "first");
    EXPECT_EQ(Files::ReadText(m_folder.Path() / "0.json.unreadable.3"), "third");
    EXPECT_FALSE(Files::MoveAside(file, "unreadable").has_value()) << "nothing left to move";
}

// Only the temporaries of writers that are gone: a live process may still be writing its own.
TEST_F(FilesTest, StaleTemporariesOfDeadWritersAreRemoved)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, so it runs none of the parent's test clean-up. Until waitpid
    // collects it, its pid still counts as taken.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0); // now a pid that no process holds
    const std::string dead = std::to_string(child);
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    for (const std::string& name :
         {".0.json.tmp." + dead + ".3", ".1.json.tmp." + self + ".0", ".2.json.tmp." + parent + ".1",
          std::string("0.json"), ".tmp." + dead + ".1", ".3.json.tmp." + dead + ".x"})
        std::ofstream(m_folder.Path() / name) << "x";
    // The two removed are the dead child's ".0.json" temporary and this process's own ".1.json"
    // one, although this process is alive. The parent's stays because the parent still runs,
    // ".tmp." because no file name stands before it, and the one ending in ".x" because that is no
    // number.
    EXPECT_EQ(Files::RemoveStaleTemporaries(m_folder.Path()), 2);
    EXPECT_EQ(Entries(m_folder.Path()),
              (std::vector<std::string>{".2.json.tmp." + parent + ".1", ".3.json.tmp." + dead + ".x",
                                        ".tmp." + dead + ".1", "0.json"}));
    EXPECT_EQ(Files::RemoveStaleTemporaries(m_folder.Path() / "missing"), 0);
}

} // namespace
