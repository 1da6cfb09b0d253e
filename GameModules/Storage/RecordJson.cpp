/*
 * Does the part of record reading and writing that needs no record type, working on JSON values.
 * ParseObject turns text into a stripped object. Read then uses FindHugeFloats and NotFloatFields
 * to find dangerous numbers before the real conversion, and ChangedNumbers to compare the result
 * with the stored JSON after it. UnknownMembers and AddUnknownMembers are a pair: the first
 * collects what a record has no field for, the second merges it back before writing.
 */
#include "GameModules/Storage/RecordJson.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game
{
namespace
{

// Float-form numbers at least this large can't go into a 32-bit field: the conversion is
// undefined. Double fields take them (a time in milliseconds is about 1.7e12).
constexpr double kLargestFloat = 2147483648.0;
// A float field gives back its value to about seven digits.
constexpr double kFloatTolerance = 1e-6;

// Nesting depth of the text, counted without parsing; strings are skipped.
bool NestsDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text)
    {
        if (inString)
        {
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the string and brackets inside strings are not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
        {
            // Exactly `limit` levels pass; with a limit of 64 the 65th open bracket refuses the
            // text.
            if (++depth > limit)
                return true;
        }
        else if (c == '}' || c == ']')
            --depth;
    }
    return false;
}

bool SameNumber(const nlohmann::json& stored, const nlohmann::json& rewritten)
{
    // Integers are compared as integers because a double can't tell neighbours apart above 2^53.
    if (stored.is_number_integer() && rewritten.is_number_integer())
    {
        // The parser stores 5 as unsigned, but a signed field writes it back as signed, so
        // differing kinds alone are no change. The sign tests are needed because
        // 18446744073709551615 read into a signed 64-bit field becomes -1, which would compare
        // equal as uint64_t.
        if (stored.is_number_unsigned() != rewritten.is_number_unsigned())
        {
            // One is a negative signed value or beyond the signed range.
            const bool storedNegative = !stored.is_number_unsigned() && stored.get<int64_t>() < 0;
            const bool rewrittenNegative = !rewritten.is_number_unsigned() && rewritten.get<int64_t>() < 0;
            return !storedNegative && !rewrittenNegative &&
                   stored.get<uint64_t>() == rewritten.get<uint64_t>();
        }
        return stored.is_number_unsigned() ? stored.get<uint64_t>() == rewritten.get<uint64_t>()
                                           : stored.get<int64_t>() == rewritten.get<int64_t>();
    }
    const double a = stored.get<double>();
    const double b = rewritten.get<double>();
    // 12.0 read into an integer field comes back as 12 and passes; 2.7 comes back as 2 and is a
    // change.
    if (!rewritten.is_number_float())
        return a == b; // an integer field keeps whole numbers only
    // The tolerance is relative from magnitude 1 upwards and a flat 1e-6 below it. 0.1 passes
    // through a float field although it comes back about 1.5e-9 off.
    return std::fabs(a - b) <= kFloatTolerance * std::max(1.0, std::fabs(a));
}

} // namespace

std::string RecordJson::Dump(const nlohmann::json& json)
{
    // The default error handler would throw on invalid UTF-8.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> RecordJson::ParseObject(std::string_view text, std::string_view where)
{
    // Checked first because StripNullMembers and the other walks here recurse once per level, so
    // the limit also bounds their stack use.
    if (NestsDeeperThan(text, kMaxDepth))
    {
        LogRefused(where, "nested too deeply");
        return std::nullopt;
    }
    // With exceptions turned off, malformed text gives a discarded value, which the next test
    // catches.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded())
    {
        LogRefused(where, "not JSON");
        return std::nullopt;
    }
    if (!json.is_object())
    {
        LogRefused(where, "not a JSON object");
        return std::nullopt;
    }
    StripNullMembers(json);
    return json;
}

void RecordJson::StripNullMembers(nlohmann::json& json)
{
    if (json.is_object())
    {
        for (auto it = json.begin(); it != json.end();)
        {
            // Erasing returns the iterator to the following member, so the loop advances itself in
            // both branches.
            if (it->is_null())
                it = json.erase(it);
            else
                StripNullMembers(*it++);
        }
    }
    else if (json.is_array())
    {
        // Null elements stay in the array, since removing one would shift the positions of those
        // after it.
        for (auto& element : json)
            StripNullMembers(element);
    }
}

nlohmann::json RecordJson::UnknownMembers(const nlohmann::json& stored, const nlohmann::json& known)
{
    nlohmann::json unknown = nlohmann::json::object();
    // Only object pairs are compared, so the descent ends at arrays and nothing is collected from
    // their elements.
    if (!stored.is_object() || !known.is_object())
        return unknown;
    for (auto it = stored.begin(); it != stored.end(); ++it)
    {
        const auto found = known.find(it.key());
        // Stored {"a":1,"b":{"c":2,"d":3}} against known {"b":{"c":0}} gives {"a":1,"b":{"d":3}}:
        // a shared member appears only when something unknown lies inside it.
        if (found == known.end())
            unknown[it.key()] = *it;
        else if (nlohmann::json nested = UnknownMembers(*it, *found); !nested.empty())
            unknown[it.key()] = std::move(nested);
    }
    return unknown;
}

void RecordJson::AddUnknownMembers(nlohmann::json& json, const nlohmann::json& unknown)
{
    if (!json.is_object() || !unknown.is_object())
        return;
    for (auto it = unknown.begin(); it != unknown.end(); ++it)
    {
        const auto found = json.find(it.key());
        // A member the record wrote itself keeps its value; only objects on both sides are merged
        // further.
        if (found == json.end())
            json[it.key()] = *it;
        else
            AddUnknownMembers(*found, *it);
    }
}

std::string RecordJson::MemberName(const Pointer& pointer)
{
    std::string name;
    Pointer rest = pointer;
    std::vector<std::string> tokens;
    // A pointer gives up its tokens from the back, so they are collected in reverse and then
    // walked backwards.
    while (!rest.empty())
    {
        tokens.push_back(rest.back());
        rest.pop_back();
    }
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
    {
        // A token of digits alone is shown as an index, so "/a/1/b" becomes "a[1].b"; an object
        // member named "1" looks the same.
        const bool index =
            !it->empty() && std::all_of(it->begin(), it->end(), [](char c) { return c >= '0' && c <= '9'; });
        name += index ? "[" + *it + "]" : (name.empty() ? "" : ".") + *it;
    }
    return name;
}

void RecordJson::FindHugeFloats(const nlohmann::json& json, const Pointer& at, std::vector<Pointer>& where)
{
    // Integer tokens are left out because narrowing them is defined and ChangedNumbers detects the
    // result. An integer too long for 64 bits is parsed as a float and does land here.
    if (json.is_number_float())
    {
        const double value = json.get<double>();
        if (!std::isfinite(value) || std::fabs(value) >= kLargestFloat)
            where.push_back(at);
    }
    else if (json.is_object())
    {
        for (auto it = json.begin(); it != json.end(); ++it)
            FindHugeFloats(*it, at / it.key(), where);
    }
    else if (json.is_array())
    {
        for (size_t i = 0; i < json.size(); ++i)
            FindHugeFloats(json[i], at / i, where);
    }
}

std::vector<RecordJson::Pointer> RecordJson::NotFloatFields(const std::vector<Pointer>& where,
                                                            const nlohmann::json& shape)
{
    std::vector<Pointer> fields;
    for (const Pointer& pointer : where)
        if (shape.contains(pointer) && !shape[pointer].is_number_float())
            fields.push_back(pointer);
    return fields; // members the record does not have are not read at all
}

void RecordJson::ChangedNumbers(const nlohmann::json& stored, const nlohmann::json& rewritten,
                                const Pointer& at, std::vector<Pointer>& where)
{
    // Members the record does not write back are skipped, as there is no field whose value could
    // have changed.
    if (stored.is_object() && rewritten.is_object())
    {
        for (auto it = stored.begin(); it != stored.end(); ++it)
            if (auto found = rewritten.find(it.key()); found != rewritten.end())
                ChangedNumbers(*it, *found, at / it.key(), where);
    }
    else if (stored.is_array() && rewritten.is_array())
    {
        // Elements beyond the shorter array have no counterpart to compare.
        const size_t count = std::min(stored.size(), rewritten.size());
        for (size_t i = 0; i < count; ++i)
            ChangedNumbers(stored[i], rewritten[i], at / i, where);
    }
    else if (stored.is_number() && rewritten.is_number())
    {
        // For example, 300 read into an 8-bit unsigned field comes back as 44, and its place is
        // recorded.
        if (!SameNumber(stored, rewritten))
            where.push_back(at);
    }
    else if ((stored.is_boolean() && rewritten.is_number()) || (stored.is_number() && rewritten.is_boolean()))
        where.push_back(at); // nlohmann reads booleans into number fields and numbers into boolean ones
}

void RecordJson::LogRefused(std::string_view where, std::string_view reason)
{
    Engine::Log::Warning("[Storage] Stored text of '" + std::string(where) + "' can't be read (" +
                         std::string(reason) + "); a fresh record is used");
}

} // namespace Game
