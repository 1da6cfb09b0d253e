#pragma once
// The base of every user-data record: a JSON record in the stored preferences under its own
// key, whose keys are attached to events. UserDataLoader reads a record back or makes a new
// one when the stored text is missing, unreadable or invalid.

#include "TarnModules/Analytics/AnalyticsLog.h"
#include "TarnModules/Analytics/AnalyticsValue.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace TarnModules::Analytics
{

class AUserData
{
public:
    virtual ~AUserData() = default;

    std::string preferencesKey;

    // Fills a new record.
    virtual void InitializeUserData() {}
    [[nodiscard]] virtual bool IsValid() const { return true; }
    // Adds this record's keys to the user data of an event.
    virtual void Populate(AnalyticsDictionary& dictionary) const {}

    // The record as the stored JSON, fields in declaration order, "preferencesKey" first.
    [[nodiscard]] virtual nlohmann::ordered_json ToJson() const;
    // Reads the fields a stored JSON holds; a missing field keeps its value. Throws on a
    // member of the wrong type.
    virtual void FromJson(const nlohmann::ordered_json& json);

    // Writes the record to the stored preferences under preferencesKey (not flushed to disk).
    virtual void Save() const;
    [[nodiscard]] std::string Text() const { return ToJson().dump(); }
    // The text form for log lines: records that hold identifiers mask them.
    [[nodiscard]] virtual std::string LoggedText() const { return Text(); }
};

// A record with no keys of its own.
class EmptyUserData final : public AUserData
{
};

class UserDataLoader
{
public:
    template <class T> [[nodiscard]] static std::shared_ptr<T> Load(const std::string& preferencesKey)
    {
        auto record = std::make_shared<T>();
        if (ReadStored(preferencesKey, *record))
            return record;
        return CreateNew<T>(preferencesKey);
    }

    template <class T> [[nodiscard]] static std::shared_ptr<T> CreateNew(const std::string& preferencesKey)
    {
        auto record = std::make_shared<T>();
        record->InitializeUserData();
        record->preferencesKey = preferencesKey;
        record->Save();
        LogCreated(preferencesKey, *record);
        return record;
    }

private:
    // True when the stored text parsed into `record` and the record is valid; logs why not.
    static bool ReadStored(const std::string& preferencesKey, AUserData& record);
    static void LogCreated(const std::string& preferencesKey, const AUserData& record);
};

} // namespace TarnModules::Analytics
