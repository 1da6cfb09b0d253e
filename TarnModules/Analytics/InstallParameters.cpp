/*
 * Keeps two copies of the install attribution, the first one received and the latest, and writes
 * both into event data under separate key suffixes. The first attribution also opens the gate for
 * waiting events; a timeout opens the same gate but leaves the records empty. Event data then gets
 * either the stored conversion data or, when there is none, equivalent keys derived from the first
 * attribution. The records are saved and read back as JSON, and the gate is reopened on loading if
 * an attribution had already arrived.
 */
#include "TarnModules/Analytics/InstallParameters.h"

#include "Engine/Platform/PlayerPrefs.h"

#include <array>
#include <cctype>
#include <utility>

namespace TarnModules::Analytics
{
namespace
{

// Names are compared exactly, including case and spaces, and several of them share one media
// source.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> MEDIA_SOURCES{{
    {"Google Ads ACI", "googleadwords_int"},
    {"Google Ads ACE", "googleadwords_int"},
    {"Google Ads Pre-registration", "googleadwords_int"},
    {"Google Ads Shopping", "googleadwords_int"},
    {"Google Ads Search", "googleadwords_int"},
    {"Google Ads Display", "googleadwords_int"},
    {"Google Ads Video", "googleadwords_int"},
    {"Facebook Installs", "Facebook Ads"},
    {"Off-Facebook Installs", "Facebook Ads"},
    {"Instagram Installs", "Facebook Ads"},
    {"Facebook Messenger Installs", "Facebook Ads"},
    {"Snapchat Audience Network", "snapchat_int"},
    {"Snapchat Installs", "snapchat_int"},
    {"Twitter Installs", "Twitter"},
    {"Twitter Audience Platform", "Twitter"},
}};

// One list of fields serves both writing and reading: Record is deduced as const for the first and
// mutable for the second. The names are the stored JSON keys, so renaming one makes records
// already saved lose that field on loading.
template <class Record> void VisitAdjustFields(Record& r, auto&& visit)
{
    visit("adid", r.adid);
    visit("network", r.network);
    visit("adgroup", r.adgroup);
    visit("campaign", r.campaign);
    visit("creative", r.creative);
    visit("clickLabel", r.clickLabel);
    visit("trackerName", r.trackerName);
    visit("trackerToken", r.trackerToken);
    visit("costType", r.costType);
    visit("costAmount", r.costAmount);
    visit("costCurrency", r.costCurrency);
    visit("m_suffix", r.m_suffix);
    visit("m_haveCost", r.m_haveCost);
}

nlohmann::ordered_json AdjustJson(const InstallParameters::FromAdjust& from)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    VisitAdjustFields(from, [&](const char* name, const auto& field) { json[name] = field; });
    return json;
}

void ReadAdjust(const nlohmann::ordered_json& json, InstallParameters::FromAdjust& into)
{
    VisitAdjustFields(into,
                      [&](const char* name, auto& field)
                      {
                          // A member missing from the stored record leaves the field at its
                          // current value; a member of the wrong type throws.
                          if (auto member = json.find(name); member != json.end())
                              member->get_to(field);
                      });
}

bool Blank(const std::string& text)
{
    // The cast matters because isspace is undefined for negative values, which a signed char can
    // give. Empty text counts as blank.
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

std::string SimplifyNetworkName(const std::string& network)
{
    for (const auto& [adjust, mediaSource] : MEDIA_SOURCES)
        if (adjust == network)
            return std::string(mediaSource);
    return network;
}

AppsFlyerConversionData AppsFlyerConversionData::Load()
{
    AppsFlyerConversionData data;
    const std::string text = Engine::PlayerPrefs::GetString(CONVERSION_DATA_KEY);
    data.exists = !Blank(text);
    if (!data.exists)
        return data;
    // Damaged text leaves exists true with both lists empty. InstallParameters::Populate then
    // still takes the conversion data branch, which adds nothing, and does not fall back to the
    // keys derived from Adjust.
    try
    {
        const nlohmann::json json = nlohmann::json::parse(text);
        json.at("m_keys").get_to(data.m_keys);
        json.at("m_values").get_to(data.m_values);
    }
    catch (const std::exception&)
    {
        AnalyticsLog::Warning("The stored conversion data is damaged; it is not sent");
        // The keys may have been read before the values failed, so both lists are cleared
        // together.
        data.m_keys.clear();
        data.m_values.clear();
    }
    return data;
}

void AppsFlyerConversionData::Populate(AnalyticsDictionary& dictionary) const
{
    // Key i belongs to value i, so lists of different lengths cannot be paired and nothing is
    // added.
    if (m_keys.size() != m_values.size() || m_keys.empty())
        return;
    for (size_t i = 0; i < m_keys.size(); ++i)
    {
        // Stored values are all texts; the marker text stands for null and is turned back into a
        // real null here.
        if (m_values[i] == STRING_NULL_VALUE)
            dictionary.Add(m_keys[i], std::monostate{});
        else
            dictionary.Add(m_keys[i], m_values[i]);
    }
}

// Copies everything except m_suffix, which names the record and must survive each update.
void InstallParameters::FromAdjust::UpdateWithAdjustAttribution(const AdjustAttribution& a)
{
    adid = a.adid;
    network = a.network;
    adgroup = a.adgroup;
    campaign = a.campaign;
    creative = a.creative;
    clickLabel = a.clickLabel;
    trackerName = a.trackerName;
    trackerToken = a.trackerToken;
    costType = a.costType;
    // Remembers whether an amount was reported at all, since a missing amount and a real 0.0 are
    // both stored as 0.0.
    m_haveCost = a.costAmount.has_value();
    costAmount = a.costAmount.value_or(0.0);
    costCurrency = a.costCurrency;
}

void InstallParameters::FromAdjust::Populate(AnalyticsDictionary& d) const
{
    // The field "network" of the record with suffix "init" becomes "adjust_network_init". The two
    // records need different suffixes, because Add throws on a repeated key.
    const auto key = [this](std::string_view name) { return "adjust_" + std::string(name) + "_" + m_suffix; };
    d.Add(key("adid"), adid);
    d.Add(key("network"), network);
    d.Add(key("adgroup"), adgroup);
    d.Add(key("campaign"), campaign);
    d.Add(key("creative"), creative);
    d.Add(key("clickLabel"), clickLabel);
    d.Add(key("trackerName"), trackerName);
    d.Add(key("trackerToken"), trackerToken);
    // Without an amount, the cost type and currency are left out as well.
    if (m_haveCost)
    {
        d.Add(key("costType"), costType);
        d.Add(key("costAmount"), costAmount);
        d.Add(key("costCurrency"), costCurrency);
    }
}

void InstallParameters::Timeout()
{
    // The check makes repeated calls harmless, whether the timeout or the attribution comes first.
    if (!m_canBeSent.IsCompleted())
        m_canBeSent.SetResult();
}

void InstallParameters::UpdateWithAdjustAttribution(const AdjustAttribution& attribution)
{
    // Only the first attribution reaches m_adjustInit, while each one overwrites m_adjustAct. If
    // network "A" is reported and later "B", the init record stays at "A" and the act record moves
    // to "B". An attribution arriving after a timeout still counts as the first.
    if (!m_haveBeenReceived)
    {
        m_adjustInit.UpdateWithAdjustAttribution(attribution);
        // Set before the gate opens, so that whoever is released by it finds the attribution
        // marked as received.
        m_haveBeenReceived = true;
        Timeout();
    }
    m_adjustAct.UpdateWithAdjustAttribution(attribution);
    Save();
}

void InstallParameters::InitializeUserData()
{
    // A fresh record has an empty suffix, so each must be given its own before Populate can build
    // distinct keys.
    m_adjustInit = FromAdjust{};
    m_adjustInit.m_suffix = "init";
    m_adjustAct = FromAdjust{};
    m_adjustAct.m_suffix = "act";
    m_appsFlyerConversionData = AppsFlyerConversionData::Load();
}

void InstallParameters::Populate(AnalyticsDictionary& d) const
{
    // Opening the gate by timeout is not enough: without an attribution no install keys are added
    // to the event.
    if (!m_haveBeenReceived)
        return;
    m_adjustInit.Populate(d);
    m_adjustAct.Populate(d);
    if (m_appsFlyerConversionData.exists)
    {
        m_appsFlyerConversionData.Populate(d);
        return;
    }
    // These keys come from the first attribution, not the latest, so they stay the same for the
    // installation. A network of "Instagram Installs" gives the media source "Facebook Ads", and
    // the ad group fills both af_siteid and adset.
    d.Add("media_source", SimplifyNetworkName(m_adjustInit.network));
    d.Add("campaign", m_adjustInit.campaign);
    d.Add("af_siteid", m_adjustInit.adgroup);
    d.Add("adset", m_adjustInit.adgroup);
    d.Add("af_ad", m_adjustInit.creative);
}

nlohmann::ordered_json InstallParameters::ToJson() const
{
    // The base members come first; the names added here must match those that FromJson looks up.
    nlohmann::ordered_json json = AUserData::ToJson();
    json["m_adjustInit"] = AdjustJson(m_adjustInit);
    json["m_adjustAct"] = AdjustJson(m_adjustAct);
    json["m_appsFlyerConversionData"] = {{"m_keys", m_appsFlyerConversionData.m_keys},
                                         {"m_values", m_appsFlyerConversionData.m_values},
                                         {"exists", m_appsFlyerConversionData.exists}};
    json["m_haveBeenReceived"] = m_haveBeenReceived;
    return json;
}

void InstallParameters::FromJson(const nlohmann::ordered_json& json)
{
    AUserData::FromJson(json);
    if (auto init = json.find("m_adjustInit"); init != json.end())
        ReadAdjust(*init, m_adjustInit);
    if (auto act = json.find("m_adjustAct"); act != json.end())
        ReadAdjust(*act, m_adjustAct);
    if (auto data = json.find("m_appsFlyerConversionData"); data != json.end())
    {
        m_appsFlyerConversionData.m_keys = data->value("m_keys", std::vector<std::string>{});
        m_appsFlyerConversionData.m_values = data->value("m_values", std::vector<std::string>{});
        m_appsFlyerConversionData.exists = data->value("exists", false);
    }
    m_haveBeenReceived = json.value("m_haveBeenReceived", false);
    // A returning installation never waits.
    if (m_haveBeenReceived)
        Timeout();
}

std::string InstallParameters::LoggedText() const
{
    // Masking works on a temporary JSON copy, so the stored identifiers stay intact. An empty adid
    // is left visible as empty, which shows in the log that none was received.
    nlohmann::ordered_json json = ToJson();
    for (const char* record : {"m_adjustInit", "m_adjustAct"})
        if (!json[record]["adid"].get<std::string>().empty())
            json[record]["adid"] = "***";
    return json.dump();
}

} // namespace TarnModules::Analytics
