#pragma once
// Stand-in for the Facebook client library: records its initialisation, automatic event
// logging and the advertiser-id switch in the journal "facebook.jsonl".

#include "External/VendorJournal/VendorJournal.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace External::Facebook
{

class FacebookClient
{
public:
    [[nodiscard]] static FacebookClient& Instance();

    void SetJournalFolder(const std::filesystem::path& folder);
    void SetAutoLogAppEventsEnabled(bool enabled);
    void Initialize(std::string_view appId, std::string_view locale);
    void SetAdvertiserIdCollectionEnabled(bool enabled);
    [[nodiscard]] bool IsInitialized() const noexcept { return m_initialized; }
    [[nodiscard]] bool AdvertiserIdCollection() const noexcept { return m_advertiserIdCollection; }
    void Reset();

private:
    void Record(std::string_view call, std::string_view detailJson);

    VendorJournal m_journal;
    bool m_initialized = false;
    bool m_autoLog = false;
    bool m_advertiserIdCollection = false;
};

} // namespace External::Facebook
