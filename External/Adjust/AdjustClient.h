#pragma once
// Stand-in for the Adjust client library. Started with its configuration, it reports the
// install attribution once per installation, from a thread of its own after a set delay (as
// the real library answers from its network thread), and records events, with their revenue
// and callback parameters, in the journal "adjust.jsonl". Whether the attribution was
// already given is kept in "adjust-installation.json" in the same folder.

#include "External/VendorJournal/VendorJournal.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace External::Adjust
{

struct Attribution
{
    std::string adid, network, adgroup, campaign, creative, clickLabel, trackerName, trackerToken, costType;
    std::optional<double> costAmount;
    std::string costCurrency;
};

struct Config
{
    std::string appToken;
    std::string environment; // "sandbox" or "production"
    bool allowSuppressLogLevel = false;
    int logLevel = 1;
    bool sendInBackground = false;
    bool eventBuffering = false;
    std::string urlStrategy;
    bool costDataInAttribution = false;
    std::string sceneObjectName;
    // Called once per installation, on another thread.
    std::function<void(const Attribution&)> attributionChanged;
    double attributionDelaySeconds = 2.0; // negative: never answers
    std::filesystem::path folder;         // journal and installation record
    Attribution attribution;              // what this installation is attributed to
};

struct Event
{
    std::string token;
    std::optional<double> revenue;
    std::string currency;
    std::string transactionId;
    std::vector<std::pair<std::string, std::string>> callbackParameters;
};

class AdjustClient
{
public:
    AdjustClient() = default;
    ~AdjustClient();
    AdjustClient(const AdjustClient&) = delete;
    AdjustClient& operator=(const AdjustClient&) = delete;

    [[nodiscard]] static AdjustClient& Instance();

    void Start(Config config);
    void TrackEvent(const Event& event);
    [[nodiscard]] bool IsStarted() const noexcept { return m_started; }
    // Waits for the attribution thread and forgets everything (tests and shutdown).
    void Reset();

private:
    void Record(const std::string& line);

    Config m_config;
    bool m_started = false;
    std::thread m_attributionThread;
    std::mutex m_journalLock;
    VendorJournal m_journal;
};

} // namespace External::Adjust
