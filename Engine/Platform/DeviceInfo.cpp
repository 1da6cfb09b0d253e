/*
 * Holds the application's name and version, and answers an identifier that lasts between runs.
 * UniqueIdentifier reads the identifier from the data folder on each call, and makes and stores a
 * new one when the file is missing or malformed. Since the path comes from DataFolder::Root(),
 * moving the root can change the answer.
 */
#include "Engine/Platform/DeviceInfo.h"

#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Files.h"

#include <fmt/format.h>

#include <cctype>
#include <random>

namespace Engine
{
namespace
{

std::string& ProductNameStorage()
{
    static std::string name = "NavalBattle";
    return name;
}

std::string& VersionStorage()
{
    static std::string version = "0.0.0";
    return version;
}

bool LooksLikeIdentifier(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // 36 characters are 32 hex digits plus dashes at these four places.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::string MakeIdentifier()
{
    std::random_device device;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char bytes[16];
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(byte(device));
    // The high half of the byte is replaced: 0xAB becomes 0x0B, then 0x4B, so the third group
    // starts with 4.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    // Only the top two bits are fixed: 0xFF becomes 0x3F, then 0xBF, so the fourth group starts
    // with 8, 9, a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // variant 1
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        // Two digits a byte put these dashes at positions 8, 13, 18 and 23, where
        // LooksLikeIdentifier expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += fmt::format("{:02x}", bytes[i]);
    }
    return text;
}

} // namespace

void DeviceInfo::SetApplication(std::string_view productName, std::string_view version)
{
    ProductNameStorage() = std::string(productName);
    VersionStorage() = std::string(version);
}

const std::string& DeviceInfo::ProductName()
{
    return ProductNameStorage();
}

const std::string& DeviceInfo::ApplicationVersion()
{
    return VersionStorage();
}

std::string DeviceInfo::UniqueIdentifier()
{
    const std::filesystem::path path = DataFolder::Root() / "device-id";
    if (const std::optional<std::string> stored = Files::ReadText(path))
    {
        std::string id = *stored;
        // The file is written with a newline at its end, which would make the length 37 and fail
        // the check.
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back())))
            id.pop_back();
        if (LooksLikeIdentifier(id))
            return id;
    }
    std::string id = MakeIdentifier();
    (void)Files::WriteTextAtomic(path, id + "\n"); // unwritable: a new id next run, reported by Files
    return id;
}

} // namespace Engine
