#pragma once
// Stand-in for the Firebase analytics library: records what it is given in the journal
// "firebase.jsonl". The game's adapter sends it nothing until a dependency check succeeds,
// which this build never runs, so the journal shows its initialisation only.

#include "External/VendorJournal/VendorJournal.h"

#include <filesystem>
#include <string_view>

namespace External::Firebase
{

class FirebaseClient
{
public:
    [[nodiscard]] static FirebaseClient& Instance();

    void SetJournalFolder(const std::filesystem::path& folder);
    void Initialize();
    void LogEvent(std::string_view name);
    [[nodiscard]] bool IsInitialized() const noexcept { return m_initialized; }
    void Reset();

private:
    VendorJournal m_journal;
    bool m_initialized = false;
};

} // namespace External::Firebase
