#pragma once
// The lobby's room filter: a small SQL WHERE clause over the room properties C0 to C9,
// parsed into a tree and evaluated here. Nothing of the text ever reaches a database or an
// interpreter. The subset:
//   filter     := or
//   or         := and ("OR" and)*
//   and        := not ("AND" not)*
//   not        := "NOT" not | "(" or ")" | comparison
//   comparison := operand op operand     (one side a property, the other a literal)
//   op         := = | == | != | <> | < | <= | > | >=
//   operand    := C0..C9 | 'text' ('' is a quote) | integer
// Keywords and property names are case-insensitive. Comparisons follow SQL's three-valued
// logic: a missing property, or a text compared with a number, is unknown, and a room
// matches only when the whole filter is true.

#include "External/Realtime/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NavalRealtime
{

class SqlFilter
{
public:
    static constexpr size_t MAX_LENGTH = 1024;
    static constexpr int MAX_DEPTH = 32; // nesting of NOT and parentheses

    // The parsed filter, or nothing with `error` saying why. An empty text matches any room.
    [[nodiscard]] static std::optional<SqlFilter> Parse(std::string_view text, std::string* error = nullptr);

    // True when the filter holds for a room whose lobby-visible properties are `properties`
    // (keys "C0" to "C9"; other keys are never consulted).
    [[nodiscard]] bool Matches(const Realtime::Table& properties) const;

private:
    enum class Truth : uint8_t
    {
        False,
        True,
        Unknown,
    };
    enum class Op : uint8_t
    {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
    };
    struct Node
    {
        enum class Kind : uint8_t
        {
            Or,
            And,
            Not,
            Compare,
        } kind;
        int left = -1; // child node indexes
        int right = -1;
        int property = 0; // 0..9 for Compare
        Op op = Op::Equal;
        Realtime::Value literal;
    };
    friend class SqlFilterParser;

    [[nodiscard]] Truth Evaluate(int node, const Realtime::Table& properties) const;
    [[nodiscard]] static Truth Compare(const Realtime::Value& property, Op op,
                                       const Realtime::Value& literal);

    std::vector<Node> m_nodes;
    int m_root = -1; // -1: no filter
};

} // namespace NavalRealtime
