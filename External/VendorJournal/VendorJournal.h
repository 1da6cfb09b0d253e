#pragma once
// What a stand-in vendor library was given, one JSON object a line, appended to
// "<vendor>.jsonl" in a folder the caller names. Each line is handed to the system before
// Append returns, so a killed process keeps every line it wrote.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace External
{

class VendorJournal
{
public:
    VendorJournal() = default;
    VendorJournal(const VendorJournal&) = delete;
    VendorJournal& operator=(const VendorJournal&) = delete;
    ~VendorJournal();

    // Opens (or reopens) "<folder>/<vendor>.jsonl" for appending; false when it cannot.
    bool Open(const std::filesystem::path& folder, std::string_view vendor);
    void Close();
    [[nodiscard]] bool IsOpen() const noexcept { return m_file != nullptr; }
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return m_path; }

    // Empties the file, keeping it open.
    void Truncate();
    // One JSON object, without its line end.
    void Append(std::string_view jsonLine);

private:
    std::FILE* m_file = nullptr;
    std::filesystem::path m_path;
};

// Appends `text` as a JSON string literal (quotes and escapes) to `out`.
void AppendJsonString(std::string& out, std::string_view text);

} // namespace External
