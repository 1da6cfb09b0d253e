// The backend as a user reaches it: `navalbattle --leaderboard` against the real local
// server, matches reported to it, and the same commands once the server is gone.
#include "tests/Support/FileFaults.h"
#include "tests/Support/NavalBackendProcess.h"
#include "tests/Support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Unlike Testing::ProgramOutcome as used here, this keeps standard error apart from the boards and
// match lines, so a test can tell on which stream a message came.
struct Outcome
{
    int status = -1;
    std::string output;
    std::string errors;
};

// Runs the game with its data in `data`; standard error goes to a file of its own.
Outcome RunGame(const std::filesystem::path& data, const std::string& arguments)
{
    // The file lies beside the data folder, not in it, so the program's own data stays untouched.
    // The parent folder must exist already, because the shell opens the file before the game
    // starts; the next run overwrites it.
    const std::filesystem::path errors = data.parent_path() / "stderr.txt";
    const Testing::ProgramOutcome run =
        Testing::RunCommand(std::string(NAVAL_BINARY_DIR "/Game/navalbattle --data-dir ") + data.string() +
                            " " + arguments + " 2>" + errors.string());
    std::ifstream file(errors);
    return {run.status, run.output, std::string(std::istreambuf_iterator<char>(file), {})};
}

TEST(LeaderboardProgram, RegistersReportsMatchesAndPrintsTheBoardsThenFailsClearlyWithoutTheServer)
{
    Testing::ScopedTempFolder folder;
    const std::filesystem::path data = folder.Path() / "data";
    // Declared after the folder, so on an early return from a failed ASSERT the server is
    // destroyed first and its database file is not removed under it.
    auto server = std::make_unique<Testing::NavalBackendProcess>(
        std::vector<std::string>{"--db", (folder.Path() / "backend.sqlite").string()});
    // A string of its own, so the address is still usable for the offline runs after the server
    // object is gone.
    const std::string backend = "--backend " + server->BaseUrl();

    const Outcome first = RunGame(data, backend + " --leaderboard");
    ASSERT_EQ(first.status, 0) << first.output << first.errors;
    EXPECT_NE(first.output.find("This week (week "), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("All time:"), std::string::npos);
    EXPECT_NE(first.output.find("your place: none yet"), std::string::npos);

    const Outcome matches = RunGame(data, backend + " --headless --matches 2 --seed 3");
    ASSERT_EQ(matches.status, 0) << matches.output << matches.errors;
    // Counts the places where the text occurs by searching again from one character past the last
    // hit; a text that does not occur gives 0.
    const auto count = [&](const char* text)
    {
        size_t n = 0;
        for (size_t at = matches.output.find(text); at != std::string::npos;
             at = matches.output.find(text, at + 1))
            ++n;
        return n;
    };
    const size_t won = count("winner=player"), lost = count("winner=bot");
    // The split between wins and losses is left open, but the two must add up to the matches asked
    // for. The board is then compared with these counted numbers, not with fixed ones.
    ASSERT_EQ(won + lost, 2u) << matches.output;

    const Outcome board = RunGame(data, backend + " --leaderboard");
    ASSERT_EQ(board.status, 0) << board.errors;
    // The database starts empty and one data folder does all the playing, so the place is 1
    // whatever the results were.
    const std::string place = "your place: 1 (";
    EXPECT_NE(board.output.find(place), std::string::npos) << board.output;
    EXPECT_NE(board.output.find(std::to_string(won) + " won, " + std::to_string(lost) + " lost)"),
              std::string::npos)
        << board.output;

    // The server must have exited before the offline runs, or they could still reach it.
    EXPECT_EQ(server->Stop(), 0);
    server.reset();
    const Outcome offline = RunGame(data, backend + " --leaderboard");
    EXPECT_EQ(offline.status, 1);
    // The first 10 characters are "--backend " with its space; cutting them leaves the bare
    // address that the message must repeat.
    EXPECT_NE(offline.errors.find("navalbattle: could not log in to the backend at " +
                                  std::string(backend.substr(10))),
              std::string::npos)
        << offline.errors;
    EXPECT_NE(offline.errors.find("Couldn't connect"), std::string::npos) << offline.errors;
    // The game itself plays on without its backend.
    const Outcome offlineMatch = RunGame(data, backend + " --headless --matches 1 --seed 4");
    EXPECT_EQ(offlineMatch.status, 0) << offlineMatch.errors;
    EXPECT_NE(offlineMatch.output.find("match 1: winner="), std::string::npos);
}

TEST(LeaderboardProgram, BackendOptionsAreChecked)
{
    Testing::ScopedTempFolder folder;
    // The missing scheme is refused as a usage error with status 2, whereas an unreachable server
    // gives status 1. No server is started for this test.
    const Outcome noScheme = RunGame(folder.Path() / "data", "--backend 127.0.0.1:8765 --leaderboard");
    EXPECT_EQ(noScheme.status, 2);
    EXPECT_NE(noScheme.errors.find("an http:// or https:// address"), std::string::npos) << noScheme.errors;
    const Outcome flagWithValue = RunGame(folder.Path() / "data", "--leaderboard=yes");
    EXPECT_EQ(flagWithValue.status, 2);
}

} // namespace
