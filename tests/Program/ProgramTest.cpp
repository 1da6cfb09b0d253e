// Runs the built program and checks its exit status and output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

struct Outcome
{
    int status = -1;
    std::string output; // standard output and standard error together
};

Outcome RunProgram(const std::string& arguments)
{
    const std::string command = std::string(NAVAL_BINARY_DIR "/Game/navalbattle ") + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        outcome.output.append(buffer.data(), read);
    const int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

struct ProgramCase
{
    const char* arguments;
    int status;
    const char* expectedOutput; // a part of the output
};

TEST(ProgramTest, ArgumentsGiveTheirExitStatusAndMessage)
{
    const ProgramCase cases[] = {
        {"--version", 0, "navalbattle 0.1.0"},
        {"--help", 0, "usage: navalbattle"},
        {"--headless --frames 100", 0, "ran 100 frames"},
        {"--headless --frames 0", 0, "ran 0 frames"},
        {"--headless --frames 10 --seed 7", 0, "ran 10 frames"},
        {"--frames 3", 0, "no window backend yet"},
        {"--headless --frames 2 --matches 2", 0, "--matches is not supported yet"},
        {"--frames abc", 2, "invalid value \"abc\" for --frames"},
        {"--frames -1", 2, "invalid value \"-1\" for --frames"},
        {"--frames", 2, "missing value N for --frames"},
        {"--bogus", 2, "unknown option \"--bogus\""},
        {"--headless --frames 5 --scene NoSuchScene", 1, "could not open the scene \"NoSuchScene\""},
    };
    for (const ProgramCase& c : cases)
    {
        const Outcome outcome = RunProgram(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.expectedOutput), std::string::npos) << c.arguments << "\n"
                                                                            << outcome.output;
    }
}

TEST(ProgramTest, UsageErrorsPrintTheUsage)
{
    const Outcome outcome = RunProgram("--frames -1");
    EXPECT_NE(outcome.output.find("usage: navalbattle"), std::string::npos) << outcome.output;
}

TEST(ProgramTest, DataDirIsCreatedAndUsed)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "navalbattle-program-test";
    std::filesystem::remove_all(dir);
    const Outcome outcome = RunProgram("--headless --frames 2 --data-dir " + dir.string());
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << outcome.output;
    std::filesystem::remove_all(dir);
}

TEST(ProgramTest, UnusableDataDirIsAFailure)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "navalbattle-program-test-file";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const Outcome outcome = RunProgram("--headless --frames 2 --data-dir " + (file / "inside").string());
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot use the data folder"), std::string::npos) << outcome.output;
    std::filesystem::remove(file);
}

} // namespace
