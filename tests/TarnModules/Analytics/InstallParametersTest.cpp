/*
 * Checks what the install parameters make of Adjust attributions. The first attribution is kept
 * under the "_init" keys and the latest under the "_act" keys, and the media source comes from the
 * first network name unless stored conversion data supplies it. Once an attribution has arrived
 * the record can be sent, and this holds for later runs too, because the record is stored.
 */
#include "TarnModules/Analytics/InstallParameters.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

namespace A = TarnModules::Analytics;

// Builds an attribution that differs only in network and cost. Without a cost the type and
// currency stay empty as well, as they mean nothing alone.
A::AdjustAttribution Attribution(std::string network, std::optional<double> cost = std::nullopt)
{
    A::AdjustAttribution a;
    a.adid = "adid-1";
    a.network = std::move(network);
    a.campaign = "spring";
    a.adgroup = "group";
    a.creative = "banner";
    a.costAmount = cost;
    a.costType = cost ? "CPI" : "";
    a.costCurrency = cost ? "EUR" : "";
    return a;
}

TEST(InstallParametersTest, FirstAttributionIsKeptAsInitAndTheLatestAsAct)
{
    auto parameters =
        A::UserDataLoader::CreateNew<A::InstallParameters>(std::string(A::INSTALL_PARAMETERS_KEY));
    // The same dictionary is filled twice; this works because the first Populate, before any
    // attribution, adds nothing to it.
    A::AnalyticsDictionary keys;
    parameters->Populate(keys);
    EXPECT_TRUE(keys.Empty()) << "nothing before an attribution";
    EXPECT_FALSE(parameters->CanBeSent());

    parameters->UpdateWithAdjustAttribution(Attribution("Instagram Installs"));
    EXPECT_TRUE(parameters->CanBeSent());
    // Network and cost both differ from the first attribution, so a mix-up of the "_init" and
    // "_act" values would show in the checks below.
    parameters->UpdateWithAdjustAttribution(Attribution("Twitter Installs", 0.5));
    parameters->Populate(keys);
    EXPECT_EQ(std::get<std::string>(*keys.Find("adjust_network_init")), "Instagram Installs");
    EXPECT_EQ(std::get<std::string>(*keys.Find("adjust_network_act")), "Twitter Installs");
    EXPECT_FALSE(keys.Contains("adjust_costAmount_init")) << "the first had no cost";
    EXPECT_DOUBLE_EQ(std::get<double>(*keys.Find("adjust_costAmount_act")), 0.5);
    EXPECT_EQ(std::get<std::string>(*keys.Find("media_source")), "Facebook Ads") << "from the first network";
    EXPECT_EQ(std::get<std::string>(*keys.Find("af_siteid")), "group");

    // A returning installation opens the gate as soon as the record is read.
    const auto reread = A::UserDataLoader::Load<A::InstallParameters>(std::string(A::INSTALL_PARAMETERS_KEY));
    EXPECT_TRUE(reread->HaveBeenReceived());
    EXPECT_TRUE(reread->CanBeSent());
    // The wait is over at once, without a frame being run, because the state read from storage is
    // enough.
    EXPECT_TRUE(reread->WaitUntilCanBeSent().IsCompleted());
}

TEST(InstallParametersTest, NetworkNamesSimplifyToMediaSources)
{
    // Several names can share one source, and the result need not be part of the name: "Instagram
    // Installs" gives "Facebook Ads". "Organic" is returned unchanged.
    const std::pair<const char*, const char*> cases[] = {{"Instagram Installs", "Facebook Ads"},
                                                         {"Google Ads Video", "googleadwords_int"},
                                                         {"Snapchat Installs", "snapchat_int"},
                                                         {"Twitter Audience Platform", "Twitter"},
                                                         {"Organic", "Organic"},
                                                         {"", ""}};
    for (const auto& [network, source] : cases)
        EXPECT_EQ(A::SimplifyNetworkName(network), source) << network;
}

TEST(InstallParametersTest, StoredConversionDataReplacesTheSimulatedOne)
{
    // Keys and values are two lists matched by position, and a reserved text stands for null:
    // "af_status" therefore comes back as a null value and not as that text.
    Engine::PlayerPrefs::SetString(
        A::CONVERSION_DATA_KEY,
        R"({"m_keys":["media_source","af_status"],"m_values":["tiktok","__ANALYTICS_MODULE_NULL_VALUE"]})");
    auto parameters = A::UserDataLoader::CreateNew<A::InstallParameters>("InstallParametersTest");
    parameters->UpdateWithAdjustAttribution(Attribution("Organic"));
    A::AnalyticsDictionary keys;
    parameters->Populate(keys);
    // Without the stored data the network "Organic" would have given "Organic" here.
    EXPECT_EQ(std::get<std::string>(*keys.Find("media_source")), "tiktok");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*keys.Find("af_status")));
    // The stored keys are taken as they are; none is filled in from the attribution.
    EXPECT_FALSE(keys.Contains("af_ad"));
}

} // namespace
