/*
 * Turns a room filter text into a tree and evaluates that tree against a room's property table.
 * Parse runs a one-use parser that walks the text with a single cursor and appends nodes to the
 * filter's vector, where children are named by index and stored before their parents. The grammar
 * functions signal failure with -1 or false while the first message is kept for the caller.
 * Matches then walks the tree from the root with three-valued logic and accepts only a definite
 * True. A filter must come out of a successful Parse before its root can be relied on.
 */
#include "tools/navalrealtime/SqlFilter.h"

#include <cctype>
#include <charconv>

namespace NavalRealtime
{

// A recursive-descent parser over the text; every step is bounded by the length and depth
// limits, so hostile input ends in an error, never in a deep stack.
class SqlFilterParser
{
public:
    // Holds a view and a reference, so the text and the filter must both outlive the parser.
    SqlFilterParser(std::string_view text, SqlFilter& filter) : m_text(text), m_filter(filter) {}

    // Blank text returns early and leaves the root at -1, which Matches reads as accepting every
    // room. The root is stored only when no error was recorded, so a partly built tree never
    // becomes active.
    bool Run(std::string* error)
    {
        SkipSpace();
        if (m_at == m_text.size())
            return true;
        const int root = ParseOr(0);
        SkipSpace();
        // The grammar stops at the first thing it can't continue with, so leftovers such as the
        // second comparison in "C0=1 C1=2" have to be caught here.
        if (root >= 0 && m_at != m_text.size())
            Fail("unexpected text at " + std::to_string(m_at));
        if (!m_error.empty())
        {
            if (error)
                *error = m_error;
            return false;
        }
        m_filter.m_root = root;
        return true;
    }

private:
    using Node = SqlFilter::Node;
    using Op = SqlFilter::Op;

    // Keeps the first message, the one nearest the cause, when outer levels fail as well. The -1
    // doubles as the "no node" index, so callers can return it directly.
    int Fail(std::string message)
    {
        if (m_error.empty())
            m_error = std::move(message);
        return -1;
    }

    bool Refuse(std::string message)
    {
        Fail(std::move(message));
        return false;
    }

    void SkipSpace()
    {
        // The cast matters: isspace and its relatives are undefined for negative char values,
        // which bytes above 127 can be.
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }

    // Consumes the keyword when it stands here as a whole word.
    bool Keyword(std::string_view word)
    {
        SkipSpace();
        if (m_text.size() - m_at < word.size())
            return false;
        // Only the text is upper-cased, so `word` must be passed in capitals.
        for (size_t i = 0; i < word.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(m_text[m_at + i])) != word[i])
                return false;
        // The character after the word decides: "NOT(" is a keyword, "NOTE" and "NOT_" are not.
        // The cursor moves only on a full match, so a failed try consumes no more than spaces.
        const size_t end = m_at + word.size();
        if (end < m_text.size() &&
            (std::isalnum(static_cast<unsigned char>(m_text[end])) || m_text[end] == '_'))
            return false;
        m_at = end;
        return true;
    }

    static Node Branch(Node::Kind kind, int left, int right = -1)
    {
        Node node{};
        node.kind = kind;
        node.left = left;
        node.right = right;
        return node;
    }

    int Add(Node node)
    {
        m_filter.m_nodes.push_back(std::move(node));
        return static_cast<int>(m_filter.m_nodes.size()) - 1;
    }

    // OR binds loosest because its operands are whole AND chains. "C0=1 OR C1=2 AND C2=3" stores
    // the comparisons as nodes 0 to 2, And(1,2) as 3 and Or(0,3) as 4, the root.
    int ParseOr(int depth)
    {
        int left = ParseAnd(depth);
        while (left >= 0 && Keyword("OR"))
        {
            const int right = ParseAnd(depth);
            if (right < 0)
                return -1;
            // The result so far becomes the left child, so chains group to the left and grow
            // without using up nesting depth.
            left = Add(Branch(Node::Kind::Or, left, right));
        }
        return left;
    }

    int ParseAnd(int depth)
    {
        int left = ParseNot(depth);
        while (left >= 0 && Keyword("AND"))
        {
            const int right = ParseNot(depth);
            if (right < 0)
                return -1;
            left = Add(Branch(Node::Kind::And, left, right));
        }
        return left;
    }

    int ParseNot(int depth)
    {
        // Depth rises by one for each NOT or parenthesis, so 31 nested levels parse and the 32nd
        // is refused.
        if (depth >= SqlFilter::MAX_DEPTH)
            return Fail("the filter nests too deeply");
        if (Keyword("NOT"))
        {
            const int inner = ParseNot(depth + 1);
            return inner < 0 ? -1 : Add(Branch(Node::Kind::Not, inner));
        }
        SkipSpace();
        if (m_at < m_text.size() && m_text[m_at] == '(')
        {
            ++m_at;
            const int inner = ParseOr(depth + 1);
            SkipSpace();
            if (inner < 0)
                return -1;
            if (m_at >= m_text.size() || m_text[m_at] != ')')
                return Fail("a parenthesis is not closed");
            ++m_at;
            // Parentheses add no node; the grouping already lives in the shape of the inner tree.
            return inner;
        }
        return ParseComparison();
    }

    struct Operand
    {
        bool isProperty = false;
        int property = 0;
        Realtime::Value literal;
    };

    bool ParseOperand(Operand& out)
    {
        SkipSpace();
        if (m_at >= m_text.size())
            return Refuse("a comparison is cut short");
        const char c = m_text[m_at];
        // Exactly one digit may follow the C. "C12" or "C1_x" fails this test and ends in the
        // refusal below instead of being read as C1 with leftovers.
        if ((c == 'C' || c == 'c') && m_at + 1 < m_text.size() &&
            std::isdigit(static_cast<unsigned char>(m_text[m_at + 1])) &&
            (m_at + 2 >= m_text.size() ||
             !(std::isalnum(static_cast<unsigned char>(m_text[m_at + 2])) || m_text[m_at + 2] == '_')))
        {
            out.isProperty = true;
            out.property = m_text[m_at + 1] - '0';
            m_at += 2;
            return true;
        }
        if (c == '\'')
            return ParseText(out);
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c)))
        {
            int64_t number = 0;
            const char* begin = m_text.data() + m_at;
            const auto [end, error] = std::from_chars(begin, m_text.data() + m_text.size(), number);
            // Covers a lone minus sign as well as a number that doesn't fit in 64 bits.
            if (error != std::errc())
                return Refuse("a number is not valid at " + std::to_string(m_at));
            m_at += static_cast<size_t>(end - begin);
            out.literal = Realtime::Value(number);
            return true;
        }
        return Refuse("only C0 to C9, texts and whole numbers can be compared (at " + std::to_string(m_at) +
                      ")");
    }

    bool ParseText(Operand& out)
    {
        std::string text;
        ++m_at; // the opening quote
        while (m_at < m_text.size())
        {
            const char c = m_text[m_at++];
            if (c != '\'')
            {
                text += c;
                continue;
            }
            // A doubled quote stands for one quote and the text goes on: 'it''s' yields it's. A
            // single quote ends it.
            if (m_at < m_text.size() && m_text[m_at] == '\'')
            {
                text += '\'';
                ++m_at;
                continue;
            }
            out.literal = Realtime::Value(std::move(text));
            return true;
        }
        return Refuse("a text is not closed");
    }

    bool ParseOperator(Op& op)
    {
        SkipSpace();
        const std::string_view rest = m_text.substr(m_at);
        // Two-character operators come before their one-character prefixes. Were "<" tried first,
        // "<=5" would leave "=5" to be read as an operand and fail.
        static constexpr std::pair<std::string_view, Op> OPS[] = {
            {"==", Op::Equal},          {"!=", Op::NotEqual}, {"<>", Op::NotEqual}, {"<=", Op::LessOrEqual},
            {">=", Op::GreaterOrEqual}, {"=", Op::Equal},     {"<", Op::Less},      {">", Op::Greater}};
        for (const auto& [text, value] : OPS)
            if (rest.starts_with(text))
            {
                m_at += text.size();
                op = value;
                return true;
            }
        return Refuse("a comparison operator is missing at " + std::to_string(m_at));
    }

    // Swapping the sides reverses the ordering operators; equality and inequality read the same
    // both ways.
    static Op Mirror(Op op)
    {
        switch (op)
        {
        case Op::Less:
            return Op::Greater;
        case Op::LessOrEqual:
            return Op::GreaterOrEqual;
        case Op::Greater:
            return Op::Less;
        case Op::GreaterOrEqual:
            return Op::LessOrEqual;
        default:
            return op;
        }
    }

    int ParseComparison()
    {
        Operand left;
        Operand right;
        Op op = Op::Equal;
        if (!ParseOperand(left) || !ParseOperator(op) || !ParseOperand(right))
            return -1;
        // Refuses property against property and literal against literal, so each Compare node
        // holds one property number and one literal.
        if (left.isProperty == right.isProperty)
            return Fail("a comparison needs one property and one value");
        Node node = Branch(Node::Kind::Compare, -1);
        if (left.isProperty)
        {
            node.property = left.property;
            node.op = op;
            node.literal = std::move(right.literal);
        }
        else
        {
            node.property = right.property;
            node.op = Mirror(op); // 'x' < C0 is C0 > 'x'
            node.literal = std::move(left.literal);
        }
        return Add(std::move(node));
    }

    std::string_view m_text;
    SqlFilter& m_filter;
    size_t m_at = 0;
    std::string m_error;
};

// The length limit is checked before parsing, which also bounds how many nodes a filter can have.
std::optional<SqlFilter> SqlFilter::Parse(std::string_view text, std::string* error)
{
    if (text.size() > MAX_LENGTH)
    {
        if (error)
            *error = "the filter is too long";
        return std::nullopt;
    }
    SqlFilter filter;
    if (!SqlFilterParser(text, filter).Run(error))
        return std::nullopt;
    return filter;
}

// Unknown counts as no match, so a room lacking C0 is matched neither by "C0 = 1" nor by "NOT C0 =
// 1".
bool SqlFilter::Matches(const Realtime::Table& properties) const
{
    return m_root < 0 || Evaluate(m_root, properties) == Truth::True;
}

SqlFilter::Truth SqlFilter::Evaluate(int index, const Realtime::Table& properties) const
{
    const Node& node = m_nodes[static_cast<size_t>(index)];
    switch (node.kind)
    {
    case Node::Kind::Compare:
    {
        static const char* const NAMES[] = {"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"};
        // Only the digit was stored, so "c3" in the filter still looks up the key "C3".
        const Realtime::Value* value = properties.Find(Realtime::Value(NAMES[node.property]));
        return value ? Compare(*value, node.op, node.literal) : Truth::Unknown;
    }
    case Node::Kind::Not:
    {
        const Truth inner = Evaluate(node.left, properties);
        return inner == Truth::Unknown ? inner : (inner == Truth::True ? Truth::False : Truth::True);
    }
    case Node::Kind::And:
    {
        const Truth a = Evaluate(node.left, properties);
        // One False settles an AND even when the other side is Unknown. With C0 missing and C1 =
        // 3, "C0 = 1 AND C1 = 2" is False, and its negation True.
        if (a == Truth::False)
            return a;
        const Truth b = Evaluate(node.right, properties);
        if (b == Truth::False)
            return b;
        return a == Truth::True && b == Truth::True ? Truth::True : Truth::Unknown;
    }
    case Node::Kind::Or:
    {
        const Truth a = Evaluate(node.left, properties);
        // The mirror case: one True settles an OR whatever the other side is, and False needs both
        // sides False.
        if (a == Truth::True)
            return a;
        const Truth b = Evaluate(node.right, properties);
        if (b == Truth::True)
            return b;
        return a == Truth::False && b == Truth::False ? Truth::False : Truth::Unknown;
    }
    }
    return Truth::Unknown;
}

SqlFilter::Truth SqlFilter::Compare(const Realtime::Value& property, Op op, const Realtime::Value& literal)
{
    int order = 0;
    const bool propertyIsNumber = property.GetType() == Realtime::Value::Type::Int ||
                                  property.GetType() == Realtime::Value::Type::Double;
    // Texts compare with texts and integer literals with either number type. The text "5" against
    // the number 5 is Unknown, even for !=.
    if (literal.IsString() && property.IsString())
        order = property.AsString().compare(literal.AsString());
    else if (literal.IsInt() && propertyIsNumber)
    {
        const double a = property.AsDouble();
        const double b = literal.AsDouble();
        order = a < b ? -1 : (a > b ? 1 : 0);
    }
    else
        return Truth::Unknown;
    bool result = false;
    switch (op)
    {
    case Op::Equal:
        result = order == 0;
        break;
    case Op::NotEqual:
        result = order != 0;
        break;
    case Op::Less:
        result = order < 0;
        break;
    case Op::LessOrEqual:
        result = order <= 0;
        break;
    case Op::Greater:
        result = order > 0;
        break;
    case Op::GreaterOrEqual:
        result = order >= 0;
        break;
    }
    return result ? Truth::True : Truth::False;
}

} // namespace NavalRealtime
