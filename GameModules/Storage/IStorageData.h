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

// Declares a record's JSON like NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT, except that a
// member present in the text is read into the record's own field: a type that keeps its
// value for a token it can't read (ElusiveInt) then keeps the field's constructor value,
// not that of a default-built one. Records holding such types use this.
#define STORAGE_RECORD_READ_MEMBER(member)                                                         \
    if (const auto found = nlohmann_json_j.find(#member); found != nlohmann_json_j.end())          \
        found->get_to(nlohmann_json_t.member);
#define DEFINE_STORAGE_RECORD_JSON(Type, ...)                                                      \
    friend void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t)              \
    {                                                                                              \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                   \
    }                                                                                              \
    friend void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t)            \
    {                                                                                              \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(STORAGE_RECORD_READ_MEMBER, __VA_ARGS__))         \
    }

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
