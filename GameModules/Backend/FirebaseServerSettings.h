#pragma once
// Where the backend is: one settings block per environment (Local, Dev, Prod) and the choice
// of environment, from the resource "FirebaseServerSettings". A run may point the active
// environment at another address (--backend). No real vendor address is built into the code:
// an environment without an address sends nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Game
{

class FirebaseServerSettings
{
public:
    static constexpr std::string_view SettingsResourcePath = "FirebaseServerSettings";
    static constexpr int64_t ProtocolVersion = 2;
    static constexpr int64_t HttpStatusProtocolMismatch = 505;
    static constexpr int64_t HttpStatusForbidden = 403;
    static constexpr std::string_view GEO_LOCATION_PATH = "/feeder/geo";

    enum class Environment
    {
        Local = 0,
        Dev = 1,
        Prod = 2,
    };

    class Settings
    {
    public:
        [[nodiscard]] bool verboseLogging() const noexcept { return m_verboseLogging; }
        // Ends with '/'; a function name is appended directly.
        [[nodiscard]] const std::string& firebaseCloudFunctionsBaseUrl() const noexcept
        {
            return m_firebaseCloudFunctionsBaseUrl;
        }
        // The geo service: the set address, else /feeder/geo on the functions' host.
        [[nodiscard]] std::string geoLocationUrl() const;
        // An extra trusted certificate authority for this environment's server (PEM), or empty.
        [[nodiscard]] const std::string& extraCaFile() const noexcept { return m_extraCaFile; }

        bool m_verboseLogging = false;
        std::string m_firebaseCloudFunctionsBaseUrl;
        std::string m_geoLocationUrl;
        std::string m_extraCaFile;
    };

    Settings m_local;
    Settings m_dev;
    Settings m_prod;
    Environment m_environment = Environment::Local;

    // Reads the asset; a missing or malformed asset is logged and gives empty settings.
    [[nodiscard]] static std::shared_ptr<FirebaseServerSettings> Load();
    // Loads once and keeps it for the run (the run's overrides applied).
    [[nodiscard]] static std::shared_ptr<FirebaseServerSettings> LoadCached();
    // Forgets the kept asset (tests, a changed resources folder).
    static void ClearCache();

    // The active environment's settings; std::out_of_range for an environment value outside
    // the three.
    [[nodiscard]] const Settings& settings() const;
    void SetEnvironment(Environment environment) noexcept { m_environment = environment; }

    // For this run, the active environment's functions live at `baseUrl` (a '/' is added when
    // missing) and the geo service on its host; empty removes the override.
    static void SetBaseUrlOverride(std::string baseUrl);
    static void SetExtraCaFileOverride(std::string file);
    [[nodiscard]] static const std::optional<std::string>& BaseUrlOverride() noexcept;

private:
    Settings& Active();
};

} // namespace Game
