/*
 * Appends the initialisation and the names of logged events as JSON lines to the journal that
 * SetJournalFolder opens.
 */
#include "External/Firebase/FirebaseClient.h"

#include <string>

namespace External::Firebase
{

FirebaseClient& FirebaseClient::Instance()
{
    static FirebaseClient client;
    return client;
}

void FirebaseClient::SetJournalFolder(const std::filesystem::path& folder)
{
    m_journal.Open(folder, "firebase");
}

void FirebaseClient::Initialize()
{
    m_initialized = true;
    m_journal.Append("{\"call\":\"initialize\"}");
}

// Doesn't depend on Initialize, as m_initialized isn't checked. The name level_up gives
// {"call":"logEvent","name":"level_up"}.
void FirebaseClient::LogEvent(std::string_view name)
{
    std::string line = "{\"call\":\"logEvent\",\"name\":";
    AppendJsonString(line, name);
    line += "}";
    m_journal.Append(line);
}

void FirebaseClient::Reset()
{
    m_journal.Close();
    m_initialized = false;
}

} // namespace External::Firebase
