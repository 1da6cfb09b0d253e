#pragma once
// A list of texts stored as a JSON object with one member "list".

#include <string>
#include <vector>

namespace TarnModules::Analytics
{

class JsonListUtility
{
public:
    [[nodiscard]] static std::string ToJson(const std::vector<std::string>& list, bool prettyPrint = false);
    // An empty list when the member is absent or the text is not such an object.
    [[nodiscard]] static std::vector<std::string> FromJson(const std::string& json);
};

} // namespace TarnModules::Analytics
