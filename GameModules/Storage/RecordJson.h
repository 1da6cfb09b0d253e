#pragma once
// Records to JSON text and back, shared by the stores. Reading is defensive: text that is not
// a JSON object, nests deeper than kMaxDepth, holds numbers no field can take, or has members
// of the wrong type yields no record (the reason is logged with the "[Storage]" tag), never a
// crash and never a half-read record.

#include "Engine/Core/Log.h"
#include "GameModules/Storage/IStorageData.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Game
{

class RecordJson
{
public:
    // Deeper stored text is refused before parsing: no record of ours nests this far.
    static constexpr int kMaxDepth = 64;

    // The record's JSON with null members removed.
    template <StorageRecord T> [[nodiscard]] static nlohmann::json ToJson(const T& record)
    {
        nlohmann::json json = record;
        StripNullMembers(json);
        return json;
    }

    // The record's text: compact, null members left out, invalid UTF-8 replaced rather than
    // refused (a string cut mid-character must not make the record unsavable).
    template <StorageRecord T> [[nodiscard]] static std::string Write(const T& record)
    {
        return Dump(ToJson(record));
    }

    // A new record as the stores hand it out when nothing was stored.
    template <StorageRecord T> [[nodiscard]] static std::shared_ptr<T> CreateFresh()
    {
        auto record = std::make_shared<T>();
        if constexpr (std::is_base_of_v<IDataOnCreated, T>)
            record->OnCreatedInStorage();
        return record;
    }

    // The record stored as `text`, or null when there is none to restore. `where` names the
    // stored place in the log.
    // `stored`, when given, receives the parsed text of a restored record.
    template <StorageRecord T>
    [[nodiscard]] static std::shared_ptr<T> Restore(std::string_view text, std::string_view where,
                                                    nlohmann::json* stored = nullptr)
    {
        if (text.empty())
            return nullptr;
        std::optional<nlohmann::json> parsed = ParseObject(text, where);
        if (!parsed)
            return nullptr;
        if (stored)
            *stored = *parsed;
        try
        {
            auto record = std::make_shared<T>();
            parsed->get_to(*record);
            if (!NumbersSurvive(*parsed, ToJson(*record)))
            {
                LogRefused(where, "a number does not fit its field");
                return nullptr;
            }
            if constexpr (std::is_base_of_v<IDataOnRestored, T>)
                record->OnRestoredFromStorage();
            return record;
        }
        catch (const std::exception& error)
        {
            LogRefused(where, error.what());
            return nullptr;
        }
    }

    [[nodiscard]] static std::string Dump(const nlohmann::json& json);
    // Parses stored text into a JSON object with null members removed; none (logged) when the
    // text is not such an object.
    [[nodiscard]] static std::optional<nlohmann::json> ParseObject(std::string_view text,
                                                                   std::string_view where);
    static void StripNullMembers(nlohmann::json& json);
    // The members of `stored` (in objects nested in objects too) that `known`, a record's
    // full JSON, has no member for: what a later version wrote and this one does not read.
    [[nodiscard]] static nlohmann::json UnknownMembers(const nlohmann::json& stored, const nlohmann::json& known);
    // Puts `unknown` (from UnknownMembers) back into a record's JSON before it is written.
    static void AddUnknownMembers(nlohmann::json& json, const nlohmann::json& unknown);
    // True when every number of `stored` reads back the same from the record built from it
    // (`rewritten`): catches integers wrapped into a smaller field, fractions cut off, and
    // booleans read as numbers.
    [[nodiscard]] static bool NumbersSurvive(const nlohmann::json& stored, const nlohmann::json& rewritten);
    static void LogRefused(std::string_view where, std::string_view reason);
};

} // namespace Game
