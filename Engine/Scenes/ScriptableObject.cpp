/*
 * Loads assets by path, keeps one shared object for each, and builds them through factories chosen
 * by the JSON's "type". The typed Load calls LoadAny, which answers from the cache or reads the
 * file and passes it to Create. An asset's Deserialize may load others, so LoadAny can be entered
 * again before an outer call ends. Factories, cache and failure records share one process-wide
 * registry.
 */
#include "Engine/Scenes/ScriptableObject.h"

#include "Engine/Core/Log.h"
#include "Engine/Scenes/Resources.h"

#include <nlohmann/json.hpp>

#include <unordered_map>
#include <unordered_set>

namespace Engine
{
namespace
{

// Looks strings up by string_view without making a std::string.
struct PathHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct Registry
{
    std::unordered_map<std::string, ScriptableObjects::Factory> factories;
    // Transparent: loading an asset already loaded (a styled polygon per spawned ship) allocates nothing.
    std::unordered_map<std::string, std::shared_ptr<ScriptableObject>, PathHash, std::equal_to<>> loaded;
    std::unordered_set<std::string> reported; // paths whose failure was logged
    std::unordered_set<std::string> loading;  // paths being read: catches assets that refer to themselves
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

// One message per path, whatever the cause: after a failed read, a wrong type at the same path
// stays silent until UnloadAll.
void ReportOnce(std::string_view path, const std::string& message)
{
    if (GetRegistry().reported.emplace(path).second)
        Log::Error("[Assets] " + message);
}

} // namespace

// Registering a name again replaces its factory; assets already built keep their class.
void ScriptableObjects::RegisterFactory(std::string_view typeName, Factory factory)
{
    GetRegistry().factories.insert_or_assign(std::string(typeName), std::move(factory));
}

// Reports bad data by throwing, so code that nests assets must handle it or let it reach LoadAny,
// which logs it for the outer path.
std::shared_ptr<ScriptableObject> ScriptableObjects::Create(const nlohmann::json& data, std::string name)
{
    if (!data.is_object())
        throw std::runtime_error("an asset is a JSON object");
    const auto type = data.find("type");
    if (type == data.end() || !type->is_string())
        throw std::runtime_error("an asset names its class in a \"type\" member");
    const auto& factories = GetRegistry().factories;
    const auto factory = factories.find(type->get<std::string>());
    if (factory == factories.end())
        throw std::runtime_error("unknown asset type \"" + type->get<std::string>() + "\"");
    std::shared_ptr<ScriptableObject> asset = factory->second();
    // The name comes first so that Deserialize and OnAfterDeserialize can use it, and the latter
    // sees members already read.
    asset->SetName(std::move(name));
    asset->Deserialize(data);
    asset->OnAfterDeserialize();
    return asset;
}

std::shared_ptr<ScriptableObject> ScriptableObjects::LoadAny(std::string_view path)
{
    Registry& registry = GetRegistry();
    if (auto it = registry.loaded.find(path); it != registry.loaded.end())
        return it->second;
    const std::string key(path);
    // The insert fails when the path is already being read. If A loads B and B loads A, the inner
    // ask for A gets null while the outer load goes on.
    if (!registry.loading.insert(key).second)
    {
        ReportOnce(path, "asset \"" + key + "\" refers to itself");
        return nullptr;
    }
    std::shared_ptr<ScriptableObject> asset;
    if (std::optional<nlohmann::json> data = Resources::LoadJson(path))
    {
        try
        {
            asset = Create(*data, key);
        }
        catch (const std::exception& e)
        {
            ReportOnce(path, "asset \"" + key + "\" could not be read: " + e.what());
        }
    }
    // (a missing file or bad JSON is reported by Resources)
    registry.loading.erase(key);
    // Failures are not cached, so the next ask reads the file again.
    if (asset)
        registry.loaded.emplace(key, asset);
    return asset;
}

void ScriptableObjects::ReportWrongType(std::string_view path)
{
    ReportOnce(path, "asset \"" + std::string(path) + "\" is not of the type asked for");
}

// Factories stay registered. Assets that others still hold live on, but the next load of their
// path makes a new object; clearing the reports lets a failure be logged again.
void ScriptableObjects::UnloadAll()
{
    Registry& registry = GetRegistry();
    registry.loaded.clear();
    registry.reported.clear();
}

} // namespace Engine
