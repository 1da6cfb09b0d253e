#pragma once
// Asks the game's geo service (GET /feeder/geo) once per start, remembers the last answer in
// the stored preferences so that the country is known from the first moment of the next
// start, and while no country was ever known retries after 5, 10, 20 ... seconds of game
// time, at most 600 apart.

#include "Engine/Async/Task.h"
#include "Engine/Platform/Http.h"
#include "GameModules/Backend/IGeoLocation.h"

#include <memory>
#include <string>

namespace Game
{

class OrbisGeoLocation final : public IGeoLocation
{
public:
    static constexpr int MAX_REQUESTS_INTERVAL = 600; // seconds

    // Reads the stored code and sends the first request at once.
    OrbisGeoLocation();
    ~OrbisGeoLocation() override = default;
    OrbisGeoLocation(const OrbisGeoLocation&) = delete;
    OrbisGeoLocation& operator=(const OrbisGeoLocation&) = delete;

    [[nodiscard]] bool hasCountryCode() const override { return m_hasCountryCode; }
    [[nodiscard]] std::string countryCode() const override { return m_countryCode; }

    // Sends one request.
    void RequestLocation();
    // Handles one answer.
    void OnRequestFinished(const Engine::HttpResponse& request);
    // The pause before the next retry, in seconds.
    [[nodiscard]] int RequestsInterval() const noexcept { return m_requestsInterval; }
    [[nodiscard]] int RequestsSent() const noexcept { return m_requestsSent; }

private:
    Engine::Task<void> RepeatRequest(std::weak_ptr<bool> alive);

    std::string m_preferencesKey = "Orbis_stored_geo_location";
    int m_requestsInterval = 5;
    bool m_hasCountryCode = false;
    std::string m_countryCode;
    int m_requestsSent = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // answers after destruction are dropped
};

} // namespace Game
