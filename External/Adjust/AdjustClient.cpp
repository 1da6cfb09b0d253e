/*
 * Writes each call as a line of JSON to a journal and, for a folder without an installation file,
 * hands back the configured attribution after a delay. Start opens the journal and may launch the
 * thread that answers; TrackEvent adds lines until Reset closes it. The journal is shared between
 * that thread and the callers, so Record writes under a lock.
 */
#include "External/Adjust/AdjustClient.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <random>

namespace External::Adjust
{
namespace
{

// Its presence in the configured folder means the attribution has already been delivered there.
const char* INSTALLATION_FILE = "adjust-installation.json";

nlohmann::json AttributionJson(const Attribution& a)
{
    nlohmann::json json{{"adid", a.adid},
                        {"network", a.network},
                        {"adgroup", a.adgroup},
                        {"campaign", a.campaign},
                        {"creative", a.creative},
                        {"clickLabel", a.clickLabel},
                        {"trackerName", a.trackerName},
                        {"trackerToken", a.trackerToken},
                        {"costType", a.costType},
                        {"costCurrency", a.costCurrency}};
    // The key is left out when no amount is set, which keeps an unknown cost apart from a cost of
    // zero.
    if (a.costAmount)
        json["costAmount"] = *a.costAmount;
    return json;
}

} // namespace

AdjustClient::~AdjustClient()
{
    // Destroying a std::thread that is still joinable ends the program, so this waits, if need be
    // for the rest of the delay.
    if (m_attributionThread.joinable())
        m_attributionThread.join();
}

AdjustClient& AdjustClient::Instance()
{
    static AdjustClient client;
    return client;
}

void AdjustClient::Start(Config config)
{
    // Must come before the new configuration is stored, because a thread from an earlier Start
    // still reads the old one.
    Reset();
    m_config = std::move(config);
    if (m_config.attribution.adid.empty())
    {
        std::random_device device;
        // Four 32-bit values of eight hex digits each make an id of 32 digits.
        m_config.attribution.adid =
            fmt::format("{:08x}{:08x}{:08x}{:08x}", device(), device(), device(), device());
    }
    m_journal.Open(m_config.folder, "adjust");
    m_started = true;
    Record(nlohmann::json{{"call", "start"},
                          {"environment", m_config.environment},
                          {"logLevel", m_config.logLevel},
                          {"sendInBackground", m_config.sendInBackground},
                          {"eventBuffering", m_config.eventBuffering},
                          {"urlStrategy", m_config.urlStrategy},
                          {"costDataInAttribution", m_config.costDataInAttribution}}
               .dump());

    const std::filesystem::path installation = m_config.folder / INSTALLATION_FILE;
    std::error_code error;
    // A failed file check counts as no file. A negative delay or a missing callback ends here
    // without writing the file, so a later Start can still deliver.
    if (std::filesystem::exists(installation, error) || m_config.attributionDelaySeconds < 0.0 ||
        !m_config.attributionChanged)
        return;
    // The answer comes from another thread, as the network thread of the real library.
    m_attributionThread = std::thread(
        [this, installation]
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(m_config.attributionDelaySeconds));
            {
                // The inner scope closes the file before the callback runs.
                std::ofstream out(installation);
                out << AttributionJson(m_config.attribution).dump() << "\n";
            }
            Record(nlohmann::json{{"call", "attribution"},
                                  {"attribution", AttributionJson(m_config.attribution)}}
                       .dump());
            // Runs on this thread with the journal lock released, so the callback may call
            // TrackEvent. It must not call Start or Reset, which would join the thread they run
            // on.
            m_config.attributionChanged(m_config.attribution);
        });
}

void AdjustClient::TrackEvent(const Event& event)
{
    // Events before Start or after Reset are dropped silently.
    if (!m_started)
        return;
    nlohmann::json json{{"call", "trackEvent"}, {"token", event.token}};
    if (event.revenue)
    {
        json["revenue"] = *event.revenue;
        json["currency"] = event.currency;
        json["transactionId"] = event.transactionId;
    }
    // Starts as an object so that an event without parameters writes {} and not null.
    nlohmann::json parameters = nlohmann::json::object();
    for (const auto& [key, value] : event.callbackParameters)
        parameters[key] = value;
    json["callbackParameters"] = std::move(parameters);
    Record(json.dump());
}

void AdjustClient::Reset()
{
    // Joined before the lock is taken: the thread needs the same lock in Record, and waiting for
    // it while holding the lock would never end.
    if (m_attributionThread.joinable())
        m_attributionThread.join();
    const std::lock_guard lock(m_journalLock);
    m_journal.Close();
    m_started = false;
}

void AdjustClient::Record(const std::string& line)
{
    const std::lock_guard lock(m_journalLock);
    m_journal.Append(line);
}

} // namespace External::Adjust
