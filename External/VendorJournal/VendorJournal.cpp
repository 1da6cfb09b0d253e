/*
 * Writes one record per line through a single stdio handle, which Open acquires and Close or the
 * destructor releases. Append and Truncate do nothing while no handle is held. AppendJsonString
 * never touches the handle; it builds the quoted pieces that a caller joins into a line before
 * handing it to Append.
 */
#include "External/VendorJournal/VendorJournal.h"

#include <unistd.h>

#include <system_error>

namespace External
{

VendorJournal::~VendorJournal()
{
    Close();
}

bool VendorJournal::Open(const std::filesystem::path& folder, std::string_view vendor)
{
    Close();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    m_path = folder / (std::string(vendor) + ".jsonl");
    m_file = std::fopen(m_path.c_str(), "ab");
    return m_file != nullptr;
}

void VendorJournal::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void VendorJournal::Append(std::string_view jsonLine)
{
    if (!m_file)
        return;
    std::fwrite(jsonLine.data(), 1, jsonLine.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

void VendorJournal::Truncate()
{
    if (!m_file)
        return;
    // Bytes still buffered must go out first, or they could be written after the file was emptied.
    std::fflush(m_file);
    if (::ftruncate(fileno(m_file), 0) == 0)
        std::rewind(m_file);
}

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text)
    {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative
        // and pass the test below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (byte < 0x20)
            {
                out.append("\\u00");
                out.push_back(HEX[byte >> 4]);
                out.push_back(HEX[byte & 15]);
            }
            else
                out.push_back(c);
        }
    }
    out.push_back('"');
}

} // namespace External
