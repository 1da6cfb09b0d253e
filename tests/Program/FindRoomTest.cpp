// Two `navalbattle --find-room` processes against one navalrealtime meet in one room; with
// no server the mode gives up after its time and says once that the server is not reachable.
#include "tests/Support/RealtimeServerProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

namespace
{

// One run of the game, started at once and read to its end by Finish.
class GameRun
{
public:
    explicit GameRun(const std::string& arguments)
    {
        static int runs = 0;
        m_home = std::filesystem::temp_directory_path() /
                 ("navalbattle-findroom-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
        std::filesystem::remove_all(m_home);
        std::filesystem::create_directories(m_home);
        const std::string command = std::string(NAVAL_BINARY_DIR "/Game/navalbattle ") + arguments +
                                    " --data-dir " + m_home.string() + " 2>&1";
        m_pipe = popen(command.c_str(), "r");
    }
    ~GameRun()
    {
        if (m_pipe)
            pclose(m_pipe);
        std::filesystem::remove_all(m_home);
    }

    // The exit status; the output is in Output().
    int Finish()
    {
        std::array<char, 4096> buffer{};
        size_t read = 0;
        while ((read = fread(buffer.data(), 1, buffer.size(), m_pipe)) > 0)
            m_output.append(buffer.data(), read);
        const int raw = pclose(m_pipe);
        m_pipe = nullptr;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    [[nodiscard]] const std::string& Output() const noexcept { return m_output; }

private:
    std::filesystem::path m_home;
    FILE* m_pipe = nullptr;
    std::string m_output;
};

std::string RoomIdOf(const std::string& output)
{
    std::smatch match;
    const std::regex line("in room (\\S+), C0 = ([0-9a-f-]{36})");
    return std::regex_search(output, match, line) ? match[1].str() + " " + match[2].str() : "";
}

TEST(FindRoomTest, TwoGamesMeetInOneRoom)
{
    Testing::RealtimeServerProcess server;
    ASSERT_TRUE(server.Start());
    const std::string options =
        "--find-room --find-room-seconds 30 --realtime 127.0.0.1:" + std::to_string(server.Port());
    GameRun first(options);
    GameRun second(options);
    const int firstStatus = first.Finish();
    const int secondStatus = second.Finish();
    EXPECT_EQ(firstStatus, 0) << first.Output();
    EXPECT_EQ(secondStatus, 0) << second.Output();
    for (const GameRun* run : {&first, &second})
    {
        EXPECT_NE(run->Output().find("find-room: connected to 127.0.0.1:"), std::string::npos)
            << run->Output();
        EXPECT_NE(run->Output().find("find-room: the room is full"), std::string::npos) << run->Output();
        EXPECT_NE(run->Output().find(" (me)"), std::string::npos) << run->Output();
    }
    // The same room, with the creator's identifier.
    const std::string room = RoomIdOf(first.Output());
    EXPECT_FALSE(room.empty()) << first.Output();
    EXPECT_EQ(RoomIdOf(second.Output()), room) << second.Output();
}

TEST(FindRoomTest, WithNoServerItGivesUpAndSaysSoOnce)
{
    // A port that was free a moment ago and has nobody on it now.
    Testing::RealtimeServerProcess server;
    ASSERT_TRUE(server.Start());
    const uint16_t port = server.Port();
    server.Kill();
    GameRun run("--find-room --find-room-seconds 5 --realtime 127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(run.Finish(), 1) << run.Output();
    EXPECT_NE(run.Output().find("find-room: no full room after 5 s"), std::string::npos) << run.Output();
    size_t lines = 0;
    for (size_t at = run.Output().find("not reachable"); at != std::string::npos;
         at = run.Output().find("not reachable", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << run.Output();
}

} // namespace
