/*
 * Gives each analytics test a clock that starts at a fixed date, an emptied folder for settings
 * and journals, and a registered tracker that raises events on demand. A test writes its settings
 * and starts the module through Start, runs frames, and then reads back from disk what each vendor
 * received. The clock, the tracker registry and the resources root are shared by the whole
 * process, so the constructor and WriteSettings set them and the destructor puts them back.
 */
#pragma once
// A headless world with the analytics module's settings, clock and journals of its own.

#include "Engine/Scenes/Resources.h"
#include "TarnModules/Analytics/AScriptableTracker.h"
#include "TarnModules/Analytics/AnalyticsModule.h"
#include "TarnModules/Analytics/AnalyticsTime.h"
#include "tests/Support/TestWorld.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Testing
{

// Raises events as any game tracker does.
class RaisingTracker final
    : public TarnModules::Analytics::AScriptableTrackerOf<TarnModules::Analytics::EmptyUserData>
{
public:
    [[nodiscard]] std::string PreferencesKey() const override { return "NO_USER_DATA"; }
    void Initialize() override { ++initializeCalls; }
    // Lets a test call the inherited TrackEvent directly; a null `data` stands for an event
    // without data.
    void Raise(std::string_view name, const TarnModules::Analytics::AnalyticsDictionary* data = nullptr,
               TarnModules::Analytics::ETrackingEndpoint endpoint =
                   TarnModules::Analytics::ETrackingEndpoint::AMPLITUDE)
    {
        TrackEvent(name, data, endpoint);
    }
    int initializeCalls = 0;
};

class AnalyticsWorldTest : public WorldTest
{
protected:
    // 2027-01-04 12:00 UTC, a Monday.
    static constexpr double START_UNIX_SECONDS = 1799020800.0 + 12 * 3600.0;

    // The old resources root is read before any test changes it. The folder is emptied first, so
    // that no journal of an earlier test is counted in this one.
    AnalyticsWorldTest()
        : m_clock(TarnModules::Analytics::UtcDateTime::FromUnixSeconds(START_UNIX_SECONDS)),
          m_folder(TestDataRoot() / "analytics-test"), m_previousResources(Engine::Resources::Root())
    {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "resources" / "Analytics");
        TarnModules::Analytics::AnalyticsClock::Set(&m_clock);
        TarnModules::Analytics::AnalyticsModule::SetJournalFolder(m_folder / "journal");
        tracker = std::make_shared<RaisingTracker>();
        TarnModules::Analytics::TrackerRegistry::Register("RaisingTracker", tracker);
    }
    ~AnalyticsWorldTest() override
    {
        // The module goes first, while the trackers and the clock are still in place. The clock
        // pointer is cleared here because m_clock is destroyed right after this body.
        TarnModules::Analytics::AnalyticsModule::ResetForTests();
        TarnModules::Analytics::TrackerRegistry::Clear();
        TarnModules::Analytics::AnalyticsClock::Set(nullptr);
        Engine::Resources::SetRoot(m_previousResources);
    }

    // The settings the module reads; `changes` are merged over a default with all vendors on.
    void WriteSettings(const nlohmann::json& changes = nlohmann::json::object())
    {
        nlohmann::json settings{{"amplitudeApiKey", "test-key"},
                                {"facebookAppId", "1234"},
                                {"adjustAndroidAppToken", "token"},
                                {"enableFirebaseAndroid", true},
                                {"adjustAttributionDelay", -1.0},
                                {"maxWaitForInstallParameters", 10.0},
                                {"trackers", {"AnalyticsModuleTracker", "RaisingTracker"}}};
        // Works as a JSON merge patch: a given key replaces or adds its value, the other keys keep
        // their defaults, null removes a key, and a list is replaced whole, not extended.
        settings.merge_patch(changes);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the module reads it.
        std::ofstream(m_folder / "resources" / "Analytics" / "Settings.json") << settings.dump();
        Engine::Resources::SetRoot(m_folder / "resources");
    }

    Engine::Task<void> Start(const nlohmann::json& changes = nlohmann::json::object())
    {
        WriteSettings(changes);
        Engine::Task<void> task = TarnModules::Analytics::AnalyticsModule::Initialize();
        // Two frames get the start-up under way. It may still be waiting afterwards, so callers
        // test the returned task for completion.
        RunFrames(2);
        return task;
    }

    // What reached Amplitude so far (its journal: no endpoint in these tests).
    [[nodiscard]] std::vector<nlohmann::json> AmplitudeEvents() const { return Journal("amplitude"); }
    [[nodiscard]] std::vector<std::string> AmplitudeEventNames() const
    {
        std::vector<std::string> names;
        for (const nlohmann::json& event : AmplitudeEvents())
            names.push_back(event.at("event_type").get<std::string>());
        return names;
    }
    // Reads the file anew at each call, one JSON object a line, so indexes follow the order of
    // sending. A file that does not exist yet gives an empty list; a line that is not JSON throws.
    [[nodiscard]] std::vector<nlohmann::json> Journal(const std::string& vendor) const
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(m_folder / "journal" / (vendor + ".jsonl"));
        std::string line;
        while (std::getline(in, line))
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // Needs a live instance, so use it only after a start-up that initialized the module.
    [[nodiscard]] TarnModules::Analytics::AnalyticsModule& Module()
    {
        return *TarnModules::Analytics::AnalyticsModule::Instance();
    }

    TarnModules::Analytics::CustomTimeProvider m_clock;
    std::filesystem::path m_folder;
    std::filesystem::path m_previousResources;
    std::shared_ptr<RaisingTracker> tracker;
};

} // namespace Testing
