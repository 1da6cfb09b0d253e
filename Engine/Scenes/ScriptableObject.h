#pragma once
// Configuration assets read into classes: a JSON file under resources/ whose "type" member
// names a registered class. A reference from one asset to another is the other's resource
// path. Each path is loaded once and shared, as an editor's asset is one object for everyone
// who refers to it; ScriptableObjects::UnloadAll drops them (a new run, in tests).

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Engine
{

class ScriptableObject
{
public:
    virtual ~ScriptableObject() = default;

    // The asset's resource path ("RateMe/Settings"); empty for objects built in code.
    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // Reads the asset's members; a member that is missing keeps the code default. Throws on a
    // member of the wrong kind.
    virtual void Deserialize(const nlohmann::json& data) {}
    // After the members are read: where assets build their run-time objects.
    virtual void OnAfterDeserialize() {}

private:
    std::string m_name;
};

class ScriptableObjects
{
public:
    using Factory = std::function<std::shared_ptr<ScriptableObject>()>;

    // Makes `typeName` (the "type" member of asset files) build a T.
    template <class T> static void RegisterType(std::string_view typeName)
    {
        RegisterFactory(typeName, [] { return std::make_shared<T>(); });
    }
    static void RegisterFactory(std::string_view typeName, Factory factory);

    // The asset at `path` as a T, loaded on first use; null (logged once per path) when the
    // file is missing or unreadable, its type is unknown or is not a T.
    template <class T> [[nodiscard]] static std::shared_ptr<T> Load(std::string_view path)
    {
        std::shared_ptr<ScriptableObject> asset = LoadAny(path);
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(asset);
        if (asset && !typed)
            ReportWrongType(path);
        return typed;
    }
    // Builds an asset from JSON in memory (not cached): for assets nested in another.
    [[nodiscard]] static std::shared_ptr<ScriptableObject> Create(const nlohmann::json& data,
                                                                  std::string name);

    static void UnloadAll();

private:
    [[nodiscard]] static std::shared_ptr<ScriptableObject> LoadAny(std::string_view path);
    static void ReportWrongType(std::string_view path);
};

} // namespace Engine
