#pragma once
// Facts about the application and the device that services report: the product name and
// version (set by the program) and an identifier of this installation on this device.

#include <string>
#include <string_view>

namespace Engine
{

class DeviceInfo
{
public:
    static void SetApplication(std::string_view productName, std::string_view version);
    [[nodiscard]] static const std::string& ProductName();
    [[nodiscard]] static const std::string& ApplicationVersion();

    // A random identifier made once and kept in the data folder ("device-id"): the desktop
    // has no device identifier to read. Main thread.
    [[nodiscard]] static std::string UniqueIdentifier();
};

} // namespace Engine
