/*
 * Checks which backend address comes out of the JSON settings asset, how an override changes it
 * and what is left when the asset is malformed. UseAsset writes a text into a temporary folder,
 * makes that folder the resource root and clears the cache, so that the next LoadCached reads the
 * new text. The root and the override are shared by the whole process, so the fixture remembers
 * the root before a test and puts both back afterwards.
 */
#include "GameModules/Backend/FirebaseServerSettings.h"

#include "Engine/Platform/Files.h"
#include "Engine/Scenes/Resources.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

using Game::FirebaseServerSettings;

class FirebaseServerSettingsTest : public ::testing::Test
{
protected:
    FirebaseServerSettingsTest() : m_root(Engine::Resources::Root()) {}
    ~FirebaseServerSettingsTest() override
    {
        Engine::Resources::SetRoot(m_root);
        FirebaseServerSettings::SetBaseUrlOverride("");
    }
    void UseAsset(const std::string& text)
    {
        ASSERT_TRUE(Engine::Files::WriteTextAtomic(m_folder.Path() / "FirebaseServerSettings.json", text));
        Engine::Resources::SetRoot(m_folder.Path());
        FirebaseServerSettings::ClearCache();
    }

    std::filesystem::path m_root;
    Testing::ScopedTempFolder m_folder;
    Testing::LogCapture m_log;
};

TEST_F(FirebaseServerSettingsTest, TheShippedAssetPointsTheLocalEnvironmentAtTheLocalServer)
{
    // An earlier test may have left its own asset in the cache, so clearing it forces a load from
    // the real resource root.
    FirebaseServerSettings::ClearCache();
    const auto settings = FirebaseServerSettings::LoadCached();
    EXPECT_EQ(settings->m_environment, FirebaseServerSettings::Environment::Local);
    EXPECT_EQ(settings->settings().firebaseCloudFunctionsBaseUrl(), "http://127.0.0.1:8765/");
    EXPECT_EQ(settings->settings().geoLocationUrl(), "http://127.0.0.1:8765/feeder/geo");
    EXPECT_TRUE(settings->m_dev.firebaseCloudFunctionsBaseUrl().empty()); // no vendor address built in
    EXPECT_TRUE(settings->m_prod.firebaseCloudFunctionsBaseUrl().empty());
    EXPECT_EQ(FirebaseServerSettings::LoadCached(), settings); // loaded once
}

TEST_F(FirebaseServerSettingsTest, EnvironmentsOverridesAndTheGeoAddress)
{
    UseAsset(R"({"environment":"Prod",
                 "local":{"firebaseCloudFunctionsBaseUrl":"http://127.0.0.1:1/"},
                 "prod":{"firebaseCloudFunctionsBaseUrl":"https://functions.example/api/","verboseLogging":false,
                         "extraCaFile":"ca.pem"}})");
    auto settings = FirebaseServerSettings::LoadCached();
    EXPECT_EQ(settings->settings().firebaseCloudFunctionsBaseUrl(), "https://functions.example/api/");
    // The geo address keeps the scheme, host and port of the base address but not its path, so
    // "api/" gives way to "feeder/geo".
    EXPECT_EQ(settings->settings().geoLocationUrl(), "https://functions.example/feeder/geo");
    EXPECT_EQ(settings->settings().extraCaFile(), "ca.pem");
    settings->SetEnvironment(FirebaseServerSettings::Environment::Local);
    EXPECT_EQ(settings->settings().firebaseCloudFunctionsBaseUrl(), "http://127.0.0.1:1/");
    settings->SetEnvironment(static_cast<FirebaseServerSettings::Environment>(7));
    // An environment without settings, here 7, is accepted when it is set and throws only when the
    // settings are asked for.
    EXPECT_THROW((void)settings->settings(), std::out_of_range);

    FirebaseServerSettings::SetBaseUrlOverride("https://other.example:8443/fn"); // the '/' is added
    // The environment 7 set above does not carry over: the settings loaded after the override have
    // a usable environment again.
    settings = FirebaseServerSettings::LoadCached();
    EXPECT_EQ(settings->settings().firebaseCloudFunctionsBaseUrl(), "https://other.example:8443/fn/");
    EXPECT_EQ(settings->settings().geoLocationUrl(), "https://other.example:8443/feeder/geo");
    EXPECT_EQ(settings->m_local.firebaseCloudFunctionsBaseUrl(),
              "http://127.0.0.1:1/"); // only the active one
}

TEST_F(FirebaseServerSettingsTest, AMissingOrBrokenAssetLeavesTheBackendWithoutAnAddress)
{
    // In order: an unknown environment name, an address of the wrong type, a root that is not an
    // object, and text that is not JSON.
    const std::string assets[] = {
        R"({"environment":"Staging","local":{"firebaseCloudFunctionsBaseUrl":"x"}})",
        R"({"environment":"Local","local":{"firebaseCloudFunctionsBaseUrl":5}})", "[]", "{{"};
    for (const std::string& asset : assets)
    {
        UseAsset(asset);
        // Clears the log, so that the error counted below belongs to this asset alone.
        m_log.Clear();
        const auto settings = FirebaseServerSettings::LoadCached();
        EXPECT_EQ(settings->m_environment, FirebaseServerSettings::Environment::Local) << asset;
        EXPECT_TRUE(m_log.Count(Engine::LogLevel::Error) >= 1) << asset;
        // An unknown environment name falls back to Local while the rest of the asset is still
        // read, so its address "x" survives. The other three leave no address.
        if (asset.find("Staging") != std::string::npos)
            EXPECT_EQ(settings->settings().firebaseCloudFunctionsBaseUrl(), "x");
        else
            EXPECT_TRUE(settings->settings().firebaseCloudFunctionsBaseUrl().empty()) << asset;
    }
}

} // namespace
