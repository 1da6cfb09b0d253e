#pragma once
// The install attribution that Adjust reports once per installation: stored, attached to
// every Amplitude event in Adjust's terms and in AppsFlyer's, and the gate that holds
// events back until it arrives or the wait times out.

#include "Engine/Async/Task.h"
#include "TarnModules/Analytics/AUserData.h"

#include <optional>
#include <string>
#include <vector>

namespace TarnModules::Analytics
{

inline constexpr std::string_view INSTALL_PARAMETERS_KEY = "Analytics_InstallParameters";
inline constexpr std::string_view CONVERSION_DATA_KEY = "Analytics_Conversion_Data";

// What the attribution service reports.
struct AdjustAttribution
{
    std::string adid, network, adgroup, campaign, creative, clickLabel, trackerName, trackerToken, costType;
    std::optional<double> costAmount;
    std::string costCurrency;
};

// Adjust network name -> AppsFlyer media source; other names pass unchanged.
[[nodiscard]] std::string SimplifyNetworkName(const std::string& network);

struct AppsFlyerConversionData
{
    std::vector<std::string> m_keys;
    std::vector<std::string> m_values;
    bool exists = false;

    [[nodiscard]] static AppsFlyerConversionData Load();
    void Populate(AnalyticsDictionary& dictionary) const;
};

class InstallParameters final : public AUserData
{
public:
    struct FromAdjust
    {
        std::string adid, network, adgroup, campaign, creative, clickLabel, trackerName, trackerToken,
            costType;
        double costAmount = 0.0;
        std::string costCurrency;
        std::string m_suffix;
        bool m_haveCost = false;

        void UpdateWithAdjustAttribution(const AdjustAttribution& attribution);
        void Populate(AnalyticsDictionary& dictionary) const;
    };

    FromAdjust m_adjustInit;
    FromAdjust m_adjustAct;
    AppsFlyerConversionData m_appsFlyerConversionData;
    bool m_haveBeenReceived = false;

    [[nodiscard]] bool HaveBeenReceived() const noexcept { return m_haveBeenReceived; }
    [[nodiscard]] bool CanBeSent() const noexcept { return m_haveBeenReceived || m_canBeSent.IsCompleted(); }
    [[nodiscard]] Engine::Task<void> WaitUntilCanBeSent() const { return m_canBeSent.GetTask(); }
    // Releases the gate without an attribution.
    void Timeout();
    void UpdateWithAdjustAttribution(const AdjustAttribution& attribution);

    void InitializeUserData() override;
    void Populate(AnalyticsDictionary& dictionary) const override;
    [[nodiscard]] nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::ordered_json& json) override;
    [[nodiscard]] std::string LoggedText() const override;

private:
    Engine::TaskCompletionSource<void> m_canBeSent; // not stored
};

} // namespace TarnModules::Analytics
