// A run of the game reports its analytics: to the journal with no endpoint, and to a local
// collector with --analytics-endpoint.
#include "tools/navalcollector/CollectorServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// The process id keeps parallel test runs apart, and removing the path clears what an earlier
// process with the same id left. The folder itself is not created here.
std::filesystem::path FreshFolder(const std::string& name)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    return path;
}

// Runs the game through the shell and waits for it. SDL's offscreen and dummy drivers let it run
// without a display or a sound device, and its output is discarded. The result is the exit status,
// or -1 if the shell did not exit normally.
int RunGame(const std::string& arguments)
{
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                                std::string(NAVAL_BINARY_DIR "/Game/navalbattle ") + arguments +
                                " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Keeps the order of the events. An event that is not JSON or has no "event_type" throws, which
// fails the test.
std::vector<std::string> EventTypes(const std::vector<std::string>& events)
{
    std::vector<std::string> types;
    for (const std::string& event : events)
        types.push_back(nlohmann::json::parse(event).at("event_type"));
    return types;
}

TEST(AnalyticsProgramTest, ARunDeliversItsSessionToTheCollectorAndTheVendorsJournals)
{
    NavalCollector::CollectorServer collector({});
    // The collector must be listening before the game starts, because its address goes into the
    // game's arguments.
    ASSERT_TRUE(collector.Start());
    const std::filesystem::path data = FreshFolder("navalbattle-analytics");
    // The frame count makes the run end by itself, and the closing session event is expected only
    // from a run that ended in order.
    ASSERT_EQ(RunGame("--data-dir " + data.string() +
                      " --scene GameplayScene --frames 200 --analytics-endpoint " + collector.BaseUrl() +
                      "/2/httpapi"),
              0);
    const std::vector<std::string> types = EventTypes(collector.AcceptedEvents());
    // Asserted, not just expected, because front and back on an empty list are undefined.
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), "LAUNCH_FIRST_TIME");
    EXPECT_EQ(types.back(), "LAUNCH_SESSION_COMPLETED");
    const nlohmann::json first = nlohmann::json::parse(collector.AcceptedEvents().front());
    EXPECT_EQ(first.at("user_properties").at("app_version"), "0.1.0");
    EXPECT_TRUE(first.at("user_properties").contains("wins_in_a_row")) << "the game's own user data";
    EXPECT_EQ(first.at("user_properties").at("user_consent_module_version"), "1.3.9");

    // These vendors get no endpoint here; each is expected to leave its own journal in the data
    // folder.
    for (const char* vendor : {"adjust", "facebook", "firebase"})
        EXPECT_TRUE(std::filesystem::exists(data / "analytics" / (std::string(vendor) + ".jsonl"))) << vendor;

    // The second run of the installation is no first launch.
    ASSERT_EQ(RunGame("--data-dir " + data.string() +
                      " --scene GameplayScene --frames 200 --analytics-endpoint " + collector.BaseUrl() +
                      "/2/httpapi"),
              0);
    // The collector still holds the first run's events, so the counts cover both runs: one first
    // launch, since the data folder was kept, and two session starts.
    const std::vector<std::string> all = EventTypes(collector.AcceptedEvents());
    EXPECT_EQ(std::count(all.begin(), all.end(), "LAUNCH_FIRST_TIME"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "LAUNCH_SESSION_STARTED"), 2);
    std::filesystem::remove_all(data);
}

TEST(AnalyticsProgramTest, WithoutAnEndpointTheBatchesStayInTheJournal)
{
    const std::filesystem::path data = FreshFolder("navalbattle-analytics-journal");
    ASSERT_EQ(RunGame("--data-dir " + data.string() + " --scene GameplayScene --frames 200"), 0);
    // The journal holds one JSON object per line. A file that cannot be opened yields no lines and
    // is caught by the check for an empty list.
    std::ifstream journal(data / "analytics" / "amplitude.jsonl");
    std::string line;
    std::vector<std::string> types;
    while (std::getline(journal, line))
        types.push_back(nlohmann::json::parse(line).at("event_type"));
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), "LAUNCH_FIRST_TIME");
    std::filesystem::remove_all(data);
}

} // namespace
