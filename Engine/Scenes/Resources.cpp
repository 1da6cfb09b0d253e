/*
 * Turns resource paths into files under one root folder and reads them as text or JSON. LoadJson
 * goes through LoadText, which goes through Locate, so the path check and the extension order
 * apply to them all. The root is a process-wide path, worked out on first need and then kept.
 */
#include "Engine/Scenes/Resources.h"

#include "Engine/Core/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Engine
{
namespace
{

// Empty means not chosen yet: Root then searches, so setting an empty path brings the search back.
std::filesystem::path& RootStorage()
{
    static std::filesystem::path root;
    return root;
}

// Tries the environment, then each folder upward from the program, then the fallback set at
// compile time. For /games/naval/bin/app it looks for resources in /games/naval/bin, /games/naval
// and /games, stopping before the file system's root.
std::filesystem::path FindDefaultRoot()
{
    // An installed game or a test can point elsewhere.
    if (const char* fromEnvironment = std::getenv("NAVAL_RESOURCES"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
            if (std::filesystem::is_directory(dir / "resources", error))
                return dir / "resources";
#ifdef NAVAL_SOURCE_RESOURCES
    return NAVAL_SOURCE_RESOURCES;
#else
    return "resources";
#endif
}

// Paths come from game code and data; they stay inside the resources folder.
bool IsSafeRelative(std::string_view path)
{
    // Compared part by part: "Ships/../x" is refused, while "a..b" passes because no whole part is
    // "..".
    const std::filesystem::path p(path);
    if (p.is_absolute())
        return false;
    for (const auto& part : p)
        if (part == "..")
            return false;
    return !path.empty();
}

} // namespace

void Resources::SetRoot(std::filesystem::path root)
{
    RootStorage() = std::move(root);
}

const std::filesystem::path& Resources::Root()
{
    if (RootStorage().empty())
        RootStorage() = FindDefaultRoot();
    return RootStorage();
}

std::optional<std::filesystem::path> Resources::Locate(std::string_view path)
{
    if (!IsSafeRelative(path))
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path base = Root() / std::filesystem::path(path);
    for (const char* extension : {".json", ".txt", ".bytes"})
    {
        std::filesystem::path candidate = base;
        // Appends instead of replacing an extension, so "v1.2" is tried as "v1.2.json", not
        // "v1.json".
        candidate += extension;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    if (std::filesystem::is_regular_file(base, error))
        return base;
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path)
{
    const auto file = Locate(path);
    if (!file)
        return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file gives an empty string, which callers can tell from the none of a missing one.
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path)
{
    const auto text = LoadText(path);
    if (!text)
    {
        Log::Error("[Resources] missing resource \"" + std::string(path) + "\" under " + Root().string());
        return std::nullopt;
    }
    try
    {
        return nlohmann::json::parse(*text);
    }
    catch (const std::exception& e)
    {
        Log::Error("[Resources] \"" + std::string(path) + "\" is not valid JSON: " + e.what());
        return std::nullopt;
    }
}

} // namespace Engine
