/*
 * Starts the Adjust client, relays its attributions to the owner's callback and sends it events.
 * The library's thread posts into a mailbox that one task polls each frame, while a second task
 * times out the install parameters if nothing has arrived. Both tasks share an alive flag, cleared
 * by the destructor, and check it after each wait before touching a member. TrackEvent filters
 * names through MayBeTracked and stores the progression names it has sent, so that they are not
 * sent again.
 */
#include "TarnModules/Analytics/AdjustAdapterEnabled.h"

#include "Engine/Async/TaskScheduler.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "External/Adjust/AdjustClient.h"
#include "TarnModules/Analytics/AnalyticsLog.h"
#include "TarnModules/Analytics/AnalyticsModuleTracker.h"
#include "TarnModules/Analytics/JsonListUtility.h"

#include <algorithm>

namespace TarnModules::Analytics
{
namespace
{

AdjustAttribution FromClient(const External::Adjust::Attribution& a)
{
    return {a.adid,        a.network,      a.adgroup,  a.campaign,   a.creative,    a.clickLabel,
            a.trackerName, a.trackerToken, a.costType, a.costAmount, a.costCurrency};
}

External::Adjust::Attribution InstallationAttribution()
{
    External::Adjust::Attribution a;
    a.network = "Organic";
    a.trackerName = "Organic";
    a.trackerToken = "organic";
    return a;
}

} // namespace

AdjustAdapterEnabled::AdjustAdapterEnabled(const AnalyticsModuleSettings& settings,
                                           AnalyticsModuleTracker& analyticsTracker,
                                           AttributionChanged onAttributionChanged,
                                           std::filesystem::path journalFolder, const Engine::Object* owner)
    : m_settings(&settings), m_analyticsTracker(&analyticsTracker),
      m_onAttributionChanged(std::move(onAttributionChanged)), m_journalFolder(std::move(journalFolder)),
      m_owner(owner)
{
    // Names sent in earlier runs count too: TrackEvent appends to this list and writes it back
    // under the same key.
    m_progressionEventsTracked =
        JsonListUtility::FromJson(Engine::PlayerPrefs::GetString(PROGRESSION_EVENTS_TRACKED_KEY, "{}"));
}

AdjustAdapterEnabled::~AdjustAdapterEnabled()
{
    *m_alive = false;
}

void AdjustAdapterEnabled::Initialize(InstallParameters& installParameters)
{
    AnalyticsLog::Info("Initialize Adjust");
    External::Adjust::Config config;
    config.appToken = m_settings->AdjustAppToken();
    config.environment =
        m_settings->adjustEnvironment == AdjustEnvironment::Production ? "production" : "sandbox";
    config.allowSuppressLogLevel = true;
    config.logLevel = static_cast<int>(m_settings->adjustLogLevel);
    config.sendInBackground = true;
    config.eventBuffering = true;
    config.urlStrategy = "india";
    config.costDataInAttribution = true;
    config.sceneObjectName = "Adjust";
    config.attributionDelaySeconds = m_settings->adjustAttributionDelay;
    config.folder = m_journalFolder;
    config.attribution = InstallationAttribution();
    // Called on the library's thread: only the mailbox is touched there.
    std::weak_ptr<MainThreadMailbox<AdjustAttribution>> mailbox = m_mailbox;
    // The weak pointer keeps the client from extending the mailbox's life; once the last owner is
    // gone, a late attribution is dropped.
    config.attributionChanged = [mailbox](const External::Adjust::Attribution& attribution)
    {
        if (auto box = mailbox.lock())
            box->Post(FromClient(attribution));
    };
    // Both tasks are created before the client starts and can post. The timeout task keeps a
    // reference to installParameters, which must therefore outlive its wait.
    m_timeOut = TimeOut(installParameters);
    m_relay = RelayAttributions();
    External::Adjust::AdjustClient::Instance().Start(std::move(config));
}

Engine::Task<void> AdjustAdapterEnabled::RelayAttributions()
{
    // These copies belong to the coroutine, so the flag and the mailbox can still be read after a
    // wait during which the adapter was destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    const auto mailbox = m_mailbox;
    for (;;)
    {
        std::optional<AdjustAttribution> attribution;
        while (!(attribution = mailbox->Take()))
        {
            co_await Engine::NextFrame(m_owner);
            if (!*alive)
                co_return;
        }
        // Set before the simulated delay, so a delivery held back here does not let TimeOut fire
        // for an attribution that has already come.
        m_attributionArrived = true;
        const int delay = static_cast<int>(m_settings->simulateDelayForInstallParameters * 1000.0f);
        if (delay > 0)
        {
            co_await Engine::Delay(delay, m_owner);
            if (!*alive)
                co_return;
        }
        m_onAttributionChanged(*attribution);
    }
}

Engine::Task<void> AdjustAdapterEnabled::TimeOut(InstallParameters& installParameters)
{
    const std::shared_ptr<bool> alive = m_alive;
    // A fraction of a second is cut off before the multiplication: 2.9 would wait 2000 ms.
    const int seconds = static_cast<int>(m_settings->maxWaitForInstallParameters);
    co_await Engine::Delay(seconds * 1000, m_owner);
    if (*alive && !m_attributionArrived)
        installParameters.Timeout();
}

bool AdjustAdapterEnabled::MayBeTracked(std::string_view eventName)
{
    // A progression name, or any name while IsAdjustEnabled is false, must pass the two checks
    // below; other names pass at once.
    const bool progression = IsProgressionEventName(eventName) || !m_settings->IsAdjustEnabled();
    if (!progression)
        return true;
    // Day 3 still passes, day 4 does not.
    if (m_analyticsTracker->DaysAfterInstall() > 3)
        return false;
    return std::find(m_progressionEventsTracked.begin(), m_progressionEventsTracked.end(), eventName) ==
           m_progressionEventsTracked.end();
}

void AdjustAdapterEnabled::TrackEvent(std::string_view eventName, const AnalyticsDictionary& parameters)
{
    if (!MayBeTracked(eventName))
        return;
    External::Adjust::Event event;
    event.token = std::string(eventName);
    AnalyticsDictionary rest;
    // Works on a copy, because the revenue members are taken out before the remainder is sent.
    rest.CopyFrom(parameters);
    // Currency and transaction id are lifted out only along with a price; without one they stay
    // ordinary callback parameters.
    if (const AnalyticsValue* price = rest.Find("price"))
    {
        const std::string priceText = ToText(*price);
        // A double is used as it is; another type goes through its text, where strtod gives 0 if
        // the text does not begin with a number.
        event.revenue =
            std::get_if<double>(price) ? std::get<double>(*price) : std::strtod(priceText.c_str(), nullptr);
        if (const AnalyticsValue* currency = rest.Find("currency"))
            event.currency = ToText(*currency);
        if (const AnalyticsValue* transaction = rest.Find("transactionId"))
            event.transactionId = ToText(*transaction);
        rest.Remove("price");
        rest.Remove("currency");
        rest.Remove("transactionId");
    }
    // An empty value is sent as the text "null", so its key still reaches the client.
    for (const auto& [key, value] : rest)
        event.callbackParameters.emplace_back(
            key, std::holds_alternative<std::monostate>(value) ? std::string("null") : ToText(value));
    External::Adjust::AdjustClient::Instance().TrackEvent(event);
    // Recorded after the hand-over, so a throw from the client leaves the name free to be tried
    // again.
    if (IsProgressionEventName(eventName))
    {
        m_progressionEventsTracked.emplace_back(eventName);
        Engine::PlayerPrefs::SetString(PROGRESSION_EVENTS_TRACKED_KEY,
                                       JsonListUtility::ToJson(m_progressionEventsTracked));
    }
}

} // namespace TarnModules::Analytics
