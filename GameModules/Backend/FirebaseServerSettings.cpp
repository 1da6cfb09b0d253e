/*
 * Loads the three environment blocks from a JSON resource and serves the active one, with the
 * run's overrides laid on top. LoadCached calls Load once and patches the active block; the
 * override setters store their value and clear the cache, so the next LoadCached builds the
 * settings afresh. The cache and the overrides are globals shared by the static methods.
 */
#include "GameModules/Backend/FirebaseServerSettings.h"

#include "Engine/Scenes/Resources.h"
#include "GameModules/Backend/BackendLog.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Game
{
namespace
{

std::shared_ptr<FirebaseServerSettings> g_cached;
std::optional<std::string> g_baseUrlOverride;
std::optional<std::string> g_caFileOverride;

void ReadSettings(const nlohmann::json& json, FirebaseServerSettings::Settings& settings)
{
    // A block that is absent arrives as null and keeps its defaults. In an object a missing member
    // takes its default, while one of the wrong type throws and is caught in Load.
    if (!json.is_object())
        return;
    settings.m_verboseLogging = json.value("verboseLogging", false);
    settings.m_firebaseCloudFunctionsBaseUrl = json.value("firebaseCloudFunctionsBaseUrl", std::string());
    settings.m_geoLocationUrl = json.value("geoLocationUrl", std::string());
    settings.m_extraCaFile = json.value("extraCaFile", std::string());
}

std::optional<FirebaseServerSettings::Environment> ParseEnvironment(const std::string& name)
{
    if (name == "Local")
        return FirebaseServerSettings::Environment::Local;
    if (name == "Dev")
        return FirebaseServerSettings::Environment::Dev;
    if (name == "Prod")
        return FirebaseServerSettings::Environment::Prod;
    return std::nullopt;
}

} // namespace

std::string FirebaseServerSettings::Settings::geoLocationUrl() const
{
    if (!m_geoLocationUrl.empty())
        return m_geoLocationUrl;
    const std::string& base = m_firebaseCloudFunctionsBaseUrl;
    const size_t scheme = base.find("://");
    if (scheme == std::string::npos)
        return {};
    // Starting three characters past the mark skips the slashes of "://": with a five-letter
    // scheme the mark is at 5 and the search begins at 8. When the base has no path the result is
    // npos and substr keeps it whole.
    const size_t pathStart = base.find('/', scheme + 3);
    return base.substr(0, pathStart) + std::string(GEO_LOCATION_PATH);
}

std::shared_ptr<FirebaseServerSettings> FirebaseServerSettings::Load()
{
    auto settings = std::make_shared<FirebaseServerSettings>();
    const std::optional<nlohmann::json> json = Engine::Resources::LoadJson(SettingsResourcePath);
    if (!json || !json->is_object())
    {
        BackendLog::Error("the settings \"" + std::string(SettingsResourcePath) +
                          "\" are missing or unreadable; the backend has no address");
        return settings;
    }
    try
    {
        ReadSettings(json->value("local", nlohmann::json()), settings->m_local);
        ReadSettings(json->value("dev", nlohmann::json()), settings->m_dev);
        ReadSettings(json->value("prod", nlohmann::json()), settings->m_prod);
        // A missing name means Local without a log line; an unknown one is logged and leaves the
        // default, also Local.
        const std::string environment = json->value("environment", std::string("Local"));
        if (const auto parsed = ParseEnvironment(environment))
            settings->m_environment = *parsed;
        else
            BackendLog::Error("unknown backend environment \"" + environment + "\"; using Local");
    }
    catch (const nlohmann::json::exception& error)
    {
        // The exception can come after some blocks were read, so all are reset rather than left
        // half filled.
        BackendLog::Error(std::string("the backend settings are malformed: ") + error.what());
        *settings = FirebaseServerSettings();
    }
    return settings;
}

std::shared_ptr<FirebaseServerSettings> FirebaseServerSettings::LoadCached()
{
    if (!g_cached)
    {
        g_cached = Load();
        // The overrides land on the environment chosen in the resource; a later SetEnvironment
        // selects a block without them. The geo address is cleared with the base so that it is
        // derived from the overriding host.
        if (g_baseUrlOverride)
            g_cached->Active().m_firebaseCloudFunctionsBaseUrl = *g_baseUrlOverride;
        if (g_baseUrlOverride)
            g_cached->Active().m_geoLocationUrl.clear();
        if (g_caFileOverride)
            g_cached->Active().m_extraCaFile = *g_caFileOverride;
    }
    return g_cached;
}

void FirebaseServerSettings::ClearCache()
{
    g_cached.reset();
}

const FirebaseServerSettings::Settings& FirebaseServerSettings::settings() const
{
    // The cast lets the const getter share the switch in Active; nothing is written here.
    return const_cast<FirebaseServerSettings*>(this)->Active();
}

FirebaseServerSettings::Settings& FirebaseServerSettings::Active()
{
    switch (m_environment)
    {
    case Environment::Local:
        return m_local;
    case Environment::Dev:
        return m_dev;
    case Environment::Prod:
        return m_prod;
    }
    throw std::out_of_range("environment");
}

void FirebaseServerSettings::SetBaseUrlOverride(std::string baseUrl)
{
    if (baseUrl.empty())
        g_baseUrlOverride.reset();
    else
    {
        if (baseUrl.back() != '/')
            baseUrl += '/';
        g_baseUrlOverride = std::move(baseUrl);
    }
    ClearCache();
}

void FirebaseServerSettings::SetExtraCaFileOverride(std::string file)
{
    if (file.empty())
        g_caFileOverride.reset();
    else
        g_caFileOverride = std::move(file);
    ClearCache();
}

const std::optional<std::string>& FirebaseServerSettings::BaseUrlOverride() noexcept
{
    return g_baseUrlOverride;
}

} // namespace Game
