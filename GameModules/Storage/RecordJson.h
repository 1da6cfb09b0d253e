#pragma once
// Records to JSON text and back, shared by the stores and the configuration assets. Reading
// is defensive: text that is not a JSON object, nests deeper than kMaxDepth, holds numbers
// its fields can't take, or has members of the wrong type yields no record (the reason is
// logged with the "[Storage]" tag), never a crash, never an undefined conversion and never a
// half-read record. Members whose type reads tokens by its own rules (a concealed integer
// keeps its value for a token it can't read) are left to that type.

#include "Engine/Core/Log.h"
#include "GameModules/Storage/IStorageData.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
        std::string reason;
        std::optional<T> read = Read<T>(*parsed, reason);
        if (!read)
        {
            LogRefused(where, reason);
            return nullptr;
        }
        try
        {
            auto record = std::make_shared<T>(std::move(*read));
            if constexpr (std::is_base_of_v<IDataOnRestored, T>)
                record->OnRestoredFromStorage();
            if (stored)
                *stored = std::move(*parsed);
            return record;
        }
        catch (const std::exception& error)
        {
            LogRefused(where, error.what());
            return nullptr;
        }
    }

    // `json` read into a T, or none with `reason` set. Numbers are checked against the fields
    // that receive them: a float-form number no integer field can hold is never converted to
    // one (that is undefined), and a number that would change on its way into its field
    // (wrapped, cut, a boolean read as a number) refuses the whole value.
    template <class T>
    [[nodiscard]] static std::optional<T> Read(const nlohmann::json& json, std::string& reason)
    {
        try
        {
            // First with such numbers tamed, to learn which members are integer fields.
            std::vector<nlohmann::json::json_pointer> huge;
            FindHugeFloats(json, nlohmann::json::json_pointer(), huge);
            if (!huge.empty())
            {
                nlohmann::json tame = json;
                for (const nlohmann::json::json_pointer& pointer : huge)
                    tame[pointer] = 0.0;
                std::vector<nlohmann::json::json_pointer> suspects;
                T shape{};
                tame.get_to(shape);
                suspects = NotFloatFields(huge, nlohmann::json(shape));
                if (!ReadTheirOwnTokens<T>(tame, suspects))
                {
                    reason = NumberRefused<T>(json, tame, suspects);
                    return std::nullopt;
                }
            }
            T record{};
            json.get_to(record);
            std::vector<nlohmann::json::json_pointer> changed;
            ChangedNumbers(json, nlohmann::json(record), nlohmann::json::json_pointer(), changed);
            if (!ReadTheirOwnTokens<T>(json, changed))
            {
                reason = NumberRefused<T>(json, json, changed);
                return std::nullopt;
            }
            return record;
        }
        catch (const std::exception& error)
        {
            reason = error.what();
            return std::nullopt;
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
    [[nodiscard]] static nlohmann::json UnknownMembers(const nlohmann::json& stored,
                                                       const nlohmann::json& known);
    // Puts `unknown` (from UnknownMembers) back into a record's JSON before it is written.
    static void AddUnknownMembers(nlohmann::json& json, const nlohmann::json& unknown);
    static void LogRefused(std::string_view where, std::string_view reason);

private:
    using Pointer = nlohmann::json::json_pointer;

    // Where the float-form numbers are that no 32-bit integer could hold (or that are not
    // finite).
    static void FindHugeFloats(const nlohmann::json& json, const Pointer& at, std::vector<Pointer>& where);
    // Those of `where` that the record's JSON (`shape`) holds as something other than a float.
    [[nodiscard]] static std::vector<Pointer> NotFloatFields(const std::vector<Pointer>& where,
                                                             const nlohmann::json& shape);
    // Where a number of `stored` does not read back the same from the record built from it
    // (`rewritten`): integers wrapped into a smaller field, fractions cut off, booleans read
    // as numbers and numbers read as booleans.
    static void ChangedNumbers(const nlohmann::json& stored, const nlohmann::json& rewritten,
                               const Pointer& at, std::vector<Pointer>& where);
    // "<member> is <value>; its field can't hold that number" for the first of `where` that
    // does not read its own tokens; `original` holds the values, `probed` the text to probe.
    template <class T>
    [[nodiscard]] static std::string NumberRefused(const nlohmann::json& original,
                                                   const nlohmann::json& probed,
                                                   const std::vector<Pointer>& where)
    {
        for (const Pointer& pointer : where)
            if (!ReadTheirOwnTokens<T>(probed, {pointer}))
                return MemberName(pointer) + " is " + original[pointer].dump() +
                       "; its field can't hold that number";
        return "a number does not fit its field";
    }
    // "hulls[0].initialEnergy" for the pointer "/hulls/0/initialEnergy".
    [[nodiscard]] static std::string MemberName(const Pointer& pointer);
    // True when the members at `where` read tokens by their own rules: with text put there
    // the record still reads, which no number or boolean field allows.
    template <class T>
    [[nodiscard]] static bool ReadTheirOwnTokens(const nlohmann::json& json,
                                                 const std::vector<Pointer>& where)
    {
        if (where.empty())
            return true;
        nlohmann::json probe = json;
        for (const Pointer& pointer : where)
            probe[pointer] = "?";
        try
        {
            T record{};
            probe.get_to(record);
            return true;
        }
        catch (const std::exception&)
        {
            return false;
        }
    }
};

} // namespace Game
