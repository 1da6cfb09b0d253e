/*
 * Runs analytics from start-up to quit: it takes events from the trackers, adds user data and
 * sends each to the endpoint it names. Initialize creates the component, and Run loads settings
 * and trackers, builds the adapters and starts the session. Events pass from OnEvenTracked to
 * TrackEvent, which sends them through InternalTrackEvent or queues them in a stored file until
 * install parameters can be sent; LateUpdate then drains that queue. Transport, identity source
 * and journal folder are read during Initialize, so they have to be set before it.
 */
#include "TarnModules/Analytics/AnalyticsModule.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/DataFolder.h"
#include "External/Adjust/AdjustClient.h"
#include "External/Facebook/FacebookClient.h"
#include "External/Firebase/FirebaseClient.h"
#include "TarnModules/Analytics/AdjustAdapterEnabled.h"
#include "TarnModules/Analytics/AmplitudeAdapterEnabled.h"
#include "TarnModules/Analytics/AnalyticsHttpTransport.h"
#include "TarnModules/Analytics/AnalyticsLog.h"
#include "TarnModules/Analytics/AnalyticsModuleTracker.h"

#include <fmt/format.h>

#include <algorithm>

namespace TarnModules::Analytics
{
namespace
{

// State kept outside the component, so the static methods work before it exists and after it is
// destroyed. The adapters hold pointers to `settings`, which therefore has to stay at this
// address.
struct ModuleState
{
    Engine::Ref<AnalyticsModule> instance;
    bool initialized = false;
    bool initializing = false;
    AnalyticsModuleSettings settings;
    AnalyticsDictionary allUserData;
    AnalyticsModule::AdvertisingIdentitySource identitySource;
    External::Amplitude::HttpPost transport;
    std::optional<std::filesystem::path> journalFolder;
};

// Built on first use, so the setters can be called at any point before Initialize.
ModuleState& State()
{
    static ModuleState state;
    return state;
}

// The folder set by the caller wins; otherwise the pending events go to
// analytics/pending-events.jsonl under the data root.
std::filesystem::path JournalFolder()
{
    return State().journalFolder ? *State().journalFolder : Engine::DataFolder::Root() / "analytics";
}

} // namespace

void AnalyticsModule::SetAdvertisingIdentitySource(AdvertisingIdentitySource source)
{
    State().identitySource = std::move(source);
}

void AnalyticsModule::SetTransport(External::Amplitude::HttpPost post)
{
    State().transport = std::move(post);
}

void AnalyticsModule::SetJournalFolder(std::filesystem::path folder)
{
    State().journalFolder = std::move(folder);
}

// Turns true once the adapters and the session have started, which is before the install
// parameters are settled and before the task from Initialize ends.
bool AnalyticsModule::IsInitialized() noexcept
{
    return State().initialized;
}

const AnalyticsModuleSettings& AnalyticsModule::Settings()
{
    return State().settings;
}

AnalyticsModule* AnalyticsModule::Instance() noexcept
{
    return State().instance.Get();
}

Engine::Task<void> AnalyticsModule::Initialize(std::optional<std::string> customUserId)
{
    ModuleState& state = State();
    // `initializing` covers the time Run is suspended, when `initialized` may still be false;
    // without it a second call could create a second component.
    if (state.initialized || state.initializing)
    {
        AnalyticsLog::Error("Analytics Module was already initialized!");
        co_return;
    }
    state.initializing = true;
    try
    {
        Engine::GameObject& object = Engine::GameObject::Create("__AnalyticsModule__");
        auto& module = object.AddComponent<AnalyticsModule>();
        Engine::KeepAcrossLoads(object);
        // Its per-frame work waits until the module is running.
        module.SetEnabled(false);
        state.instance = Engine::Ref<AnalyticsModule>(&module);
        co_await module.Run(std::move(customUserId));
    }
    catch (...)
    {
        // A failure in Run, such as settings without an AnalyticsModuleTracker, ends here: it is
        // logged and not passed to the caller.
        Engine::Log::Exception(std::current_exception(),
                               std::string(ANALYTICS_LOG_TAG) + "Initialization failed");
    }
    // Reached after success and failure alike. If Run failed before setting `initialized`, a later
    // call gets past the check at the top.
    state.initializing = false;
}

Engine::Task<void> AnalyticsModule::Run(std::optional<std::string> customUserId)
{
    // The component can be destroyed while this coroutine is suspended. The reference shows that,
    // and is tested after each wait before any member is touched.
    const Engine::Ref<AnalyticsModule> self(this);
    ModuleState& state = State();
    state.settings = AnalyticsModuleSettings::Load();
    // A negative setting is raised to 0 first; cast directly, -1 would become the largest size_t
    // and lift the limit. The capacity is set before Open is given the stored file.
    m_eventsToTrack.SetCapacity(static_cast<size_t>(std::max(0, state.settings.maxPendingEvents)));
    m_eventsToTrack.Open(JournalFolder() / "pending-events.jsonl");
    m_installParameters = UserDataLoader::Load<InstallParameters>(std::string(INSTALL_PARAMETERS_KEY));
    AnalyticsLog::Info(fmt::format("Pending events? {}\nhave install parameters been received? {}",
                                   m_eventsToTrack.Count(),
                                   m_installParameters->HaveBeenReceived() ? "True" : "False"));

    AnalyticsLog::Info("Getting Trackers");
    LoadTrackers();
    // The hooks capture this module. Events raised from here on are held by OnEvenTracked until a
    // session is open.
    AScriptableTracker::SetOnRevenueTracked([this](std::string_view item, int32_t quantity, float price)
                                            { TrackRevenue(item, quantity, price); });
    AScriptableTracker::SetOnEventTracked(
        [this](std::string_view name, const AnalyticsDictionary* data, ETrackingEndpoint endPoint)
        { OnEvenTracked(name, data, endPoint); });
    // Must follow LoadTrackers, because the Adjust adapter is given a reference to
    // *m_analyticsTracker.
    CreateAdapters(customUserId);

    // Without an identity source the default-constructed identity is used.
    AdvertisingIdentity identity;
    if (state.identitySource)
        identity = co_await state.identitySource();
    if (!self)
        co_return;
    // The advertiser-id choice has to reach Facebook before its Initialize, and the id reaches the
    // tracker before the session starts.
    m_facebook->SetCollectAdvertiserID(identity.isTrackingAllowed);
    m_analyticsTracker->SetIDFA_GAID(identity.id);

    m_amplitude->Initialize();
    m_firebase->Initialize();
    m_facebook->Initialize();
    m_adjust->Initialize(*m_installParameters);
    m_analyticsTracker->StartSession();
    // Set before the trackers initialize, so that they can already read user data through
    // GetAllUserData, which refuses while this is false.
    state.initialized = true;
    for (const auto& tracker : m_trackers)
        tracker->Initialize();

    co_await m_installParameters->WaitUntilCanBeSent();
    if (!self)
        co_return;
    // Update and LateUpdate start only now; events tracked during the wait have been piling up in
    // the pending queue.
    SetEnabled(true);
}

void AnalyticsModule::LoadTrackers()
{
    const AnalyticsModuleSettings& settings = State().settings;
    // A tracker already registered under this name is kept; the default one only fills the gap.
    if (!TrackerRegistry::Find(AnalyticsModuleTracker::ASSET_NAME))
        TrackerRegistry::Register(std::string(AnalyticsModuleTracker::ASSET_NAME),
                                  std::make_shared<AnalyticsModuleTracker>());
    m_trackers.clear();
    for (const std::string& name : settings.trackers)
    {
        if (auto tracker = TrackerRegistry::Find(name))
            m_trackers.push_back(std::move(tracker));
        else
            AnalyticsLog::Warning("The settings name a tracker that does not exist: " + name);
    }
    // Takes the first match in the order of the settings, because the sort by execution order
    // comes later.
    for (const auto& tracker : m_trackers)
        if (auto moduleTracker = std::dynamic_pointer_cast<AnalyticsModuleTracker>(tracker))
        {
            m_analyticsTracker = moduleTracker;
            break;
        }
    if (!m_analyticsTracker)
        throw std::runtime_error("the settings name no AnalyticsModuleTracker");
    m_analyticsTracker->SetMaxSessionPauseTime(settings.maxSessionPauseTime);
    // Stable, so trackers of equal order keep their order from the settings: orders 5, 0, 5 become
    // 0, first 5, second 5.
    std::stable_sort(m_trackers.begin(), m_trackers.end(),
                     [](const auto& a, const auto& b) { return a->ExecutionOrder() < b->ExecutionOrder(); });
}

// Each vendor gets exactly one adapter, enabled or disabled, so the rest of the module calls them
// without asking which it is. A missing user id becomes an empty string, which the Amplitude
// adapter takes as none.
void AnalyticsModule::CreateAdapters(const std::optional<std::string>& customUserId)
{
    const AnalyticsModuleSettings& settings = State().settings;
    const std::filesystem::path folder = JournalFolder();
    if (settings.IsAmplitudeEnabled())
        m_amplitude = std::make_unique<AmplitudeAdapterEnabled>(
            settings, customUserId.value_or(std::string()),
            State().transport ? State().transport : EngineHttpTransport(), folder);
    else
        m_amplitude = std::make_unique<AmplitudeAdapterDisabled>();
    if (settings.IsFirebaseEnabled())
        m_firebase = std::make_unique<FirebaseAdapterEnabled>(folder);
    else
        m_firebase = std::make_unique<FirebaseAdapterDisabled>();
    if (settings.IsFacebookEnabled())
        m_facebook = std::make_unique<FacebookAdapterEnabled>(settings, folder);
    else
        m_facebook = std::make_unique<FacebookAdapterDisabled>();
    if (settings.IsAdjustEnabled())
        m_adjust = std::make_unique<AdjustAdapterEnabled>(
            settings, *m_analyticsTracker,
            [this](const AdjustAttribution& attribution) { OnAdjustAttributionChanged(attribution); }, folder,
            this);
    else
        m_adjust = std::make_unique<AdjustAdapterDisabled>();
}

// Rebuilds one shared dictionary on each call, trackers first in execution order and install
// parameters last. The returned reference therefore changes with the next call, and is empty when
// the module is not running.
const AnalyticsDictionary& AnalyticsModule::GetAllUserData()
{
    ModuleState& state = State();
    state.allUserData.Clear();
    AnalyticsModule* module = state.instance.Get();
    if (!state.initialized || !module)
    {
        Engine::Log::Error(std::string(ANALYTICS_LOG_TAG) + "Analytics Module needs to be initialized!");
        return state.allUserData;
    }
    for (const auto& tracker : module->m_trackers)
        tracker->GetUserData().Populate(state.allUserData);
    module->m_installParameters->Populate(state.allUserData);
    return state.allUserData;
}

// Collects all user data to look up one key. The pointer leads into the shared dictionary, so use
// it before the next GetUserData or GetAllUserData call; it is null when the key is missing.
const AnalyticsValue* AnalyticsModule::GetUserData(std::string_view key)
{
    const AnalyticsValue* value = GetAllUserData().Find(key);
    if (!value)
        AnalyticsLog::Info("Not found value for key: " + std::string(key));
    return value;
}

void AnalyticsModule::OnEvenTracked(std::string_view eventName, const AnalyticsDictionary* eventData,
                                    ETrackingEndpoint endPoint)
{
    if (!m_analyticsTracker->HasOpenSession())
    {
        // The data is copied because the caller's dictionary need not outlive this call. An empty
        // optional keeps "no data" apart from an empty dictionary, and is replayed as null.
        HeldEvent held{std::string(eventName), std::nullopt, endPoint};
        if (eventData)
            held.data.emplace().CopyFrom(*eventData);
        m_eventsBeforeSession.push_back(std::move(held));
        return;
    }
    TrackEvent(eventName, eventData, endPoint);
    // The new event goes first, then the ones that waited for a session, in their order.
    if (m_eventsBeforeSession.empty())
        return;
    // Moved out before the replay, so a tracker that raises an event from within TrackEvent does
    // not change the list being walked. With A and B held and C arriving in an open session, the
    // order is C, A, B.
    std::vector<HeldEvent> waiting = std::move(m_eventsBeforeSession);
    m_eventsBeforeSession.clear();
    for (const HeldEvent& held : waiting)
        TrackEvent(held.name, held.data ? &*held.data : nullptr, held.endPoint);
}

void AnalyticsModule::TrackEvent(std::string_view eventName, const AnalyticsDictionary* eventData,
                                 ETrackingEndpoint endPoint)
{
    if (AnalyticsLog::InfoEnabled())
        AnalyticsLog::Info(fmt::format(
            "TrackEvent [{0}]: {1} :: Install Parameters: Have been received? {2} :: Can be "
            "sent? {3}",
            EndpointName(endPoint), eventName, m_installParameters->HaveBeenReceived() ? "True" : "False",
            m_installParameters->CanBeSent() ? "True" : "False"));
    // The caller's dictionary may be one of ours (a replay): copy through a scratch one.
    if (eventData != &m_eventDataDict)
    {
        m_eventDataDict.Clear();
        if (eventData)
            m_eventDataDict.CopyFrom(*eventData);
    }
    // User data is gathered now, so a queued event keeps the values of the moment it was tracked,
    // not those of the moment it is sent.
    m_userDataDict.Clear();
    for (const auto& tracker : m_trackers)
    {
        tracker->OnBeforeTrackEvent(eventName);
        tracker->PopulateExtraEventData(eventName, m_eventDataDict);
        tracker->GetUserData().Populate(m_userDataDict);
    }
    // A non-empty queue also holds back new events, or they would overtake older ones. With three
    // waiting and the gate open, a new event becomes the fourth and leaves in the fourth
    // LateUpdate from then.
    if (!m_installParameters->CanBeSent() || !m_eventsToTrack.Empty())
    {
        m_eventsToTrack.Enqueue(eventName, m_eventDataDict, m_userDataDict, endPoint);
        if (!m_eventsToTrack.Save())
            AnalyticsLog::Warning("The pending events could not be stored; they are kept in memory");
        return;
    }
    InternalTrackEvent(eventName, m_userDataDict, m_eventDataDict, endPoint);
}

// The last step for both direct and pending events. Only pending ones bring an `insertId`; direct
// ones leave it empty.
void AnalyticsModule::InternalTrackEvent(std::string_view eventName, AnalyticsDictionary& userData,
                                         const AnalyticsDictionary& eventData, ETrackingEndpoint endPoint,
                                         std::string_view insertId)
{
    if (AnalyticsLog::InfoEnabled())
    {
        std::string line = "InternalTrackEvent [" + std::string(EndpointName(endPoint)) +
                           "]: " + std::string(eventName) + "\nEventData:\n";
        for (const auto& [key, value] : eventData)
            line += key + ": " + ToText(value) + "\n";
        AnalyticsLog::Info(line);
    }
    switch (endPoint)
    {
    case ETrackingEndpoint::ADJUST:
        m_adjust->TrackEvent(eventName, eventData);
        break;
    case ETrackingEndpoint::FIREBASE:
        m_firebase->TrackEvent(eventName, eventData);
        break;
    case ETrackingEndpoint::AMPLITUDE:
        // Install parameters are added at sending time, so an event queued before the attribution
        // arrived still carries it. This is why userData is not const.
        m_installParameters->Populate(userData);
        m_amplitude->TrackEvent(eventName, eventData, userData, insertId);
        break;
    }
}

// Revenue goes straight to Amplitude, without waiting for a session or for the install parameters.
void AnalyticsModule::TrackRevenue(std::string_view itemId, int32_t quantity, float priceInUSD)
{
    AnalyticsLog::Info(
        fmt::format("TrackRevenue [{0}]:\nQuantity: {1}\nPrice in USD: {2}", itemId, quantity, priceInUSD));
    m_amplitude->TrackRevenue(itemId, quantity, priceInUSD);
}

void AnalyticsModule::OnAdjustAttributionChanged(const AdjustAttribution& attribution)
{
    m_analyticsTracker->OnInstallParametersReceived();
    m_installParameters->UpdateWithAdjustAttribution(attribution);
}

void AnalyticsModule::Update()
{
    m_analyticsTracker->UpdateTimeSpentInGame(Engine::Time::DeltaTime());
    m_amplitude->Poll();
}

void AnalyticsModule::LateUpdate()
{
    // At most one pending event a frame, oldest first.
    if (m_eventsToTrack.Empty() || !m_installParameters->CanBeSent())
        return;
    // A reference obtained from the queue, so everything needed from it is used before Dequeue.
    const TrackEventCacheData& record = m_eventsToTrack.Peek();
    if (AnalyticsLog::InfoEnabled())
        AnalyticsLog::Info(fmt::format("Track Pending Event: {} :: Remaining: {}", record.eventName,
                                       m_eventsToTrack.Count() - 1));
    record.ReadEventData(m_pendingEventData);
    record.ReadUserData(m_pendingUserData);
    InternalTrackEvent(record.eventName, m_pendingUserData, m_pendingEventData, record.endPoint,
                       record.insertId);
    // Removed only after it was handed over. If the program stops before the save, the stored
    // event can be sent again, and its insertId lets the receiver recognise the repeat.
    m_eventsToTrack.Dequeue();
    if (!m_eventsToTrack.Save())
        AnalyticsLog::Warning("The pending events could not be stored; they are kept in memory");
}

void AnalyticsModule::OnApplicationPause(bool paused)
{
    // Repeated notices of the same state are ignored, so one pause is not handled twice.
    if (!State().initialized || paused == m_isApplicationPaused)
        return;
    m_isApplicationPaused = paused;
    // Read before the trackers are told, since their handlers may change the token. One active
    // token is enough to leave the session running: there is then no pause, resume or upload, but
    // the trackers still hear of it.
    const bool controlled =
        std::any_of(m_trackers.begin(), m_trackers.end(),
                    [](const auto& tracker) { return tracker->interruptionToken.isActive; });
    AnalyticsLog::Info(fmt::format("{0}({1}): {2} = {3}", "OnApplicationPause", paused ? "True" : "False",
                                   "isControlledInterruption", controlled ? "True" : "False"));
    // On return the session resumes before the trackers are told, and on leaving it pauses after
    // them, so their handlers run outside the paused period both ways.
    if (!controlled && !paused)
        m_analyticsTracker->ResumeSession();
    for (const auto& tracker : m_trackers)
        tracker->OnApplicationPause(paused);
    if (!controlled && paused)
    {
        m_analyticsTracker->PauseSession();
        // Uploading comes last, so events that reached Amplitude during the pause handling can be
        // included.
        m_amplitude->UploadEvents();
    }
}

void AnalyticsModule::OnApplicationQuit()
{
    // The program may end the session before the engine's own quit notice: once is enough.
    if (!State().initialized || m_quitHandled)
        return;
    m_quitHandled = true;
    // The tracker closes first, so that what it tracks on quitting can still be part of the
    // upload.
    m_analyticsTracker->OnApplicationQuit();
    m_amplitude->UploadEvents();
}

void AnalyticsModule::ResetForTests()
{
    ModuleState& state = State();
    // The hooks captured the module, so they are cleared before the rest is taken down. The
    // identity source, transport and journal folder are kept for the next Initialize.
    AScriptableTracker::SetOnEventTracked({});
    AScriptableTracker::SetOnRevenueTracked({});
    External::Adjust::AdjustClient::Instance().Reset();
    External::Amplitude::AmplitudeClient::Instance().Reset();
    External::Facebook::FacebookClient::Instance().Reset();
    External::Firebase::FirebaseClient::Instance().Reset();
    state.instance = nullptr;
    state.initialized = false;
    state.initializing = false;
    state.settings = {};
    state.allUserData.Clear();
}

} // namespace TarnModules::Analytics
