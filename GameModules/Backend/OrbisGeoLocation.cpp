/*
 * Keeps the player's country code, taken from the preferences first and then refreshed by a web
 * request. RequestLocation sends it, and OnRequestFinished stores a good answer or, while no code
 * is known, starts RepeatRequest, which waits and calls RequestLocation again. A successful answer
 * ends the retries.
 */
#include "GameModules/Backend/OrbisGeoLocation.h"

#include "Engine/Async/TaskScheduler.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "GameModules/Backend/BackendLog.h"
#include "GameModules/Backend/FirebaseServerSettings.h"
#include "GameModules/Backend/ServerRequests.h"

#include <fmt/format.h>

#include <algorithm>

namespace Game
{

OrbisGeoLocation::OrbisGeoLocation()
{
    m_countryCode = Engine::PlayerPrefs::GetString(m_preferencesKey, "");
    m_hasCountryCode = !m_countryCode.empty();
    RequestLocation();
}

void OrbisGeoLocation::RequestLocation()
{
    Engine::HttpRequest request;
    const std::shared_ptr<FirebaseServerSettings> settings = FirebaseServerSettings::LoadCached();
    request.url = settings->settings().geoLocationUrl();
    request.extraCaFile = settings->settings().extraCaFile();
    ++m_requestsSent;
    // The answer may arrive after this object is gone, so the callback checks the weak reference
    // before it uses the object.
    const std::weak_ptr<bool> alive = m_alive;
    ServerRequests::StartWebRequest(std::move(request),
                                    [this, alive](const Engine::HttpResponse& response)
                                    {
                                        if (!alive.expired())
                                            OnRequestFinished(response);
                                    });
}

void OrbisGeoLocation::OnRequestFinished(const Engine::HttpResponse& request)
{
    const bool success = request.Succeeded();
    BackendLog::Info(fmt::format("Region request finished, success = {0}", success ? "True" : "False"));
    if (success)
    {
        // A success with an empty body keeps the old code and starts no retry.
        if (request.body.empty())
            return;
        m_countryCode = request.body;
        m_hasCountryCode = true;
        Engine::PlayerPrefs::SetString(m_preferencesKey, m_countryCode);
        Engine::PlayerPrefs::Save();
        BackendLog::Info("Response of task region request:\n" + m_countryCode);
        return;
    }
    if (!m_hasCountryCode)
        ServerRequests::StartCustomRoutine(RepeatRequest(m_alive));
}

Engine::Task<void> OrbisGeoLocation::RepeatRequest(std::weak_ptr<bool> alive)
{
    co_await Engine::WaitForSeconds(static_cast<float>(m_requestsInterval), &ServerRequests::Runner());
    if (alive.expired())
        co_return;
    // Doubled after the wait, so the first retry comes after 5 and the next after 10; from 320,
    // doubling gives 640 and the cap makes it 600.
    m_requestsInterval = std::min(m_requestsInterval * 2, MAX_REQUESTS_INTERVAL);
    RequestLocation();
}

} // namespace Game
