#pragma once
// The base of every stored record and the optional hooks a record type declares by deriving
// from them. Records are plain structs with public fields whose JSON member names are the
// field names, declared once with NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT so that a
// missing member keeps the constructor value.

#include <nlohmann/json.hpp>

#include <concepts>
#include <type_traits>

namespace Game
{

class IStorageData
{
public:
    virtual ~IStorageData() = default;
};

// Fields that could be null are filled after creation and restore. Strings, lists and nested
// records are values here and already start empty or default-built; null members of the
// stored text are ignored when read, so such fields come back as their constructor value.
class IDataNullInitialized
{
public:
    virtual ~IDataNullInitialized() = default;
};

class IDataOnCreated
{
public:
    virtual ~IDataOnCreated() = default;
    // Called once on a record that was created fresh (not restored).
    virtual void OnCreatedInStorage() = 0;
};

class IDataOnRestored
{
public:
    virtual ~IDataOnRestored() = default;
    // Called on a record that was restored from stored text.
    virtual void OnRestoredFromStorage() = 0;
};

class IDataSecured
{
public:
    virtual ~IDataSecured() = default;
    // The stored text did not match its stored digest; the record is still used.
    virtual void OnDataBreachDetected() = 0;
};

// A record type the stores accept: derives from IStorageData, has a public parameterless
// constructor and nlohmann conversions both ways.
template <class T>
concept StorageRecord = std::is_base_of_v<IStorageData, T> && std::default_initializable<T> &&
    requires(nlohmann::json& out, const nlohmann::json& in, const T& record, T& target)
{
    to_json(out, record);
    from_json(in, target);
};

} // namespace Game
