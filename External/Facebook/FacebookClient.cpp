/*
 * Records the initialisation and the two switches as JSON lines, through Record, in the journal
 * that SetJournalFolder opens.
 */
#include "External/Facebook/FacebookClient.h"

namespace External::Facebook
{

FacebookClient& FacebookClient::Instance()
{
    static FacebookClient client;
    return client;
}

void FacebookClient::SetJournalFolder(const std::filesystem::path& folder)
{
    m_journal.Open(folder, "facebook");
}

void FacebookClient::SetAutoLogAppEventsEnabled(bool enabled)
{
    m_autoLog = enabled;
    Record("setAutoLogAppEventsEnabled", enabled ? "true" : "false");
}

void FacebookClient::Initialize(std::string_view appId, std::string_view locale)
{
    m_initialized = true;
    std::string detail = "{\"appIdSet\":";
    // Only whether an app id was given is recorded, not the id itself.
    detail += appId.empty() ? "false" : "true";
    detail += ",\"locale\":";
    AppendJsonString(detail, locale);
    detail += "}";
    Record("initialize", detail);
}

void FacebookClient::SetAdvertiserIdCollectionEnabled(bool enabled)
{
    m_advertiserIdCollection = enabled;
    Record("setAdvertiserIdCollectionEnabled", enabled ? "true" : "false");
}

void FacebookClient::Reset()
{
    m_journal.Close();
    m_initialized = false;
    m_autoLog = false;
    m_advertiserIdCollection = false;
}

// The detail goes in as it is, so it must already be valid JSON, either a plain true or false or a
// whole object as Initialize builds:
// {"call":"initialize","value":{"appIdSet":true,"locale":"en_US"}}.
void FacebookClient::Record(std::string_view call, std::string_view detailJson)
{
    std::string line = "{\"call\":";
    AppendJsonString(line, call);
    line += ",\"value\":";
    line += detailJson;
    line += "}";
    m_journal.Append(line);
}

} // namespace External::Facebook
