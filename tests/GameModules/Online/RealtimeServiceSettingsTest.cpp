/*
 * Checks that the settings come from the asset unless a "host:port" override is set, and which
 * texts count as such an override. The override outlives a single Load call, so both tests clear
 * it at the end.
 */
#include "GameModules/Online/RealtimeServiceSettings.h"

#include <gtest/gtest.h>

namespace
{

using Game::RealtimeServiceSettings;

TEST(RealtimeServiceSettingsTest, TheAssetNamesALocalServerAndARunMayPointElsewhere)
{
    const Realtime::ClientSettings asset = RealtimeServiceSettings::Load();
    EXPECT_EQ(asset.host, "127.0.0.1");
    EXPECT_EQ(asset.port, 5055);
    EXPECT_TRUE(asset.appId.empty()); // no vendor identifier is built in

    ASSERT_TRUE(RealtimeServiceSettings::SetOverride("localhost:6000"));
    const Realtime::ClientSettings over = RealtimeServiceSettings::Load();
    EXPECT_EQ(over.host, "localhost");
    EXPECT_EQ(over.port, 6000);
    // An override replaces host and port; the timeout still comes from the asset.
    EXPECT_EQ(over.timeoutMs, asset.timeoutMs);
    RealtimeServiceSettings::ClearOverride();
    EXPECT_EQ(RealtimeServiceSettings::Load().port, 5055);
}

TEST(RealtimeServiceSettingsTest, HostAndPortParse)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* host;
        uint16_t port;
    };
    // Port 1 and port 65535 are the accepted limits. 65536 would wrap to 0 in 16 bits, so it has
    // to be refused and not cut down.
    const Case cases[] = {
        {"127.0.0.1:5055", true, "127.0.0.1", 5055},
        {"game.local:1", true, "game.local", 1},
        {"h:65535", true, "h", 65535},
        {"h:65536", false, "", 0},
        {"h:0", false, "", 0},
        {":5055", false, "", 0},
        {"h:", false, "", 0},
        {"5055", false, "", 0},
        {"h:50x", false, "", 0},
    };
    for (const Case& c : cases)
    {
        const auto parsed = RealtimeServiceSettings::ParseHostAndPort(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        // A refused text has no pair to read; its host and port in the table are just fillers.
        if (parsed)
        {
            EXPECT_EQ(parsed->first, c.host);
            EXPECT_EQ(parsed->second, c.port);
        }
        // SetOverride must accept exactly the texts that parse.
        EXPECT_EQ(RealtimeServiceSettings::SetOverride(c.text), c.valid) << c.text;
    }
    RealtimeServiceSettings::ClearOverride();
}

} // namespace
