/*
 * Compiles selector text into steps for matching. compileSelector cuts a selector into tokens, has
 * a CompoundReader read each compound, and reverses the steps so that the subject comes first. The
 * reader moves a single position, m_at, over its token, and for a logical pseudo-class it calls
 * compileSelector again, one level deeper, on the argument. Both splitters use NestingDepth, so
 * separators inside parentheses or brackets stay part of their piece. Nth arguments are parsed
 * once into numbers and then answered by arithmetic.
 */
#include "htmlselector.h"

#include <framework/core/string.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace html {

namespace {

struct NamedPseudo
{
    std::string_view name;
    PseudoKind kind;
};

// Names are compared whole and with their case, so "focus-visible" cannot be mistaken for "focus".
constexpr NamedPseudo kNamedPseudos[] = {
    {"hover", PseudoKind::Hover},
    {"focus", PseudoKind::Focus},
    {"focus-visible", PseudoKind::Focus},
    {"focus-within", PseudoKind::FocusWithin},
    {"active", PseudoKind::Active},
    {"disabled", PseudoKind::Disabled},
    {"enabled", PseudoKind::Enabled},
    {"checked", PseudoKind::Checked},
    {"root", PseudoKind::Root},
    {"scope", PseudoKind::Scope},
    {"first-child", PseudoKind::FirstChild},
    {"last-child", PseudoKind::LastChild},
    {"only-child", PseudoKind::OnlyChild},
    {"first-of-type", PseudoKind::FirstOfType},
    {"last-of-type", PseudoKind::LastOfType},
    {"only-of-type", PseudoKind::OnlyOfType},
    {"empty", PseudoKind::Empty},
};

// The forms with an argument, by the text before it.
constexpr NamedPseudo kFunctionalPseudos[] = {
    {"nth-child(", PseudoKind::NthChild},
    {"nth-last-child(", PseudoKind::NthLastChild},
    {"nth-of-type(", PseudoKind::NthOfType},
    {"nth-last-of-type(", PseudoKind::NthLastOfType},
    {"not(", PseudoKind::Not},
    {"is(", PseudoKind::Is},
    {"where(", PseudoKind::Is},
    {"has(", PseudoKind::Has},
};

constexpr std::string_view kNodeModePseudos[] = {"nodes", "node-all", "all-node"};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isIdentifierChar(char c)
{
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCasedText(std::string_view text)
{
    std::string result(text);
    stdext::tolower(result);
    return result;
}

bool isAttributeOperator(char c)
{
    return c == '=' || c == '~' || c == '^' || c == '$' || c == '*' || c == '|';
}

// Takes the first character of a two-character operator, once the "=" after it has been seen.
AttributeOperator operatorBefore(char c)
{
    switch (c) {
    case '~': return AttributeOperator::Includes;
    case '^': return AttributeOperator::Prefix;
    case '$': return AttributeOperator::Suffix;
    case '*': return AttributeOperator::Substring;
    case '|': return AttributeOperator::DashMatch;
    default: return AttributeOperator::Equals;
    }
}

Combinator combinatorOf(char c)
{
    switch (c) {
    case '>': return Combinator::Child;
    case '+': return Combinator::Adjacent;
    case '~': return Combinator::Sibling;
    // The blank that compileSelector holds when no combinator token was read ends up here.
    default: return Combinator::Descendant;
    }
}

bool isCombinatorToken(std::string_view token)
{
    return token == ">" || token == "+" || token == "~";
}

// Counts the parentheses and brackets a walk over selector text is inside.
class NestingDepth
{
public:
    // A closing character without an opener is ignored: the unsigned counts cannot wrap, and a
    // stray ")" does not hide the separators after it.
    void step(char c)
    {
        if (c == '(')
            ++m_parens;
        else if (c == ')' && m_parens > 0)
            --m_parens;
        else if (c == '[')
            ++m_brackets;
        else if (c == ']' && m_brackets > 0)
            --m_brackets;
    }
    bool atTop() const { return m_parens == 0 && m_brackets == 0; }

private:
    size_t m_parens = 0;
    size_t m_brackets = 0;
};

// Reads a compound token from left to right.
class CompoundReader
{
public:
    // The token is only viewed, so its text must outlive the reader.
    CompoundReader(std::string_view token, int depth) : m_token(token), m_depth(depth) {}

    // Good for one call, since the step is moved out. "div.a#b" gives the tag "div", the class "a"
    // and the id "b".
    SelectorStep read()
    {
        // "*" leaves the tag empty, which stands for any element.
        if (!m_token.empty() && m_token[0] == '*')
            ++m_at;
        else if (!m_token.empty() && isLetter(m_token[0]))
            m_step.tag = lowerCasedText(identifier());
        while (m_at < m_token.size()) {
            // The marker is consumed before its case runs, so every round advances and unknown
            // characters are passed over one at a time.
            switch (m_token[m_at++]) {
            case '.':
                if (const std::string_view name = identifier(); !name.empty())
                    m_step.classes.emplace_back(name);
                break;
            case '#': m_step.id = identifier(); break;
            case '[': attribute(); break;
            case ':': pseudoClass(); break;
            default: break;
            }
        }
        return std::move(m_step);
    }

private:
    // May return an empty view, with m_at left where it was.
    std::string_view identifier()
    {
        const size_t start = m_at;
        while (m_at < m_token.size() && isIdentifierChar(m_token[m_at]))
            ++m_at;
        return m_token.substr(start, m_at - start);
    }

    void skipWhite()
    {
        while (m_at < m_token.size() && stdext::isWhitespace(m_token[m_at]))
            ++m_at;
    }

    // Starts just after the "[". For [data-x ^= "ab"] the name is "data-x", the operator Prefix
    // and the value "ab".
    void attribute()
    {
        AttributeTest test;
        skipWhite();
        const size_t nameStart = m_at;
        while (m_at < m_token.size() && !stdext::isWhitespace(m_token[m_at]) && m_token[m_at] != ']' && !isAttributeOperator(m_token[m_at]))
            ++m_at;
        test.name = lowerCasedText(m_token.substr(nameStart, m_at - nameStart));
        skipWhite();
        if (m_at < m_token.size() && isAttributeOperator(m_token[m_at])) {
            const char first = m_token[m_at++];
            // An operator character other than "=" counts only with "=" right after it; otherwise
            // the operator stays Exists, though the text that follows is still read as the value.
            if (first == '=')
                test.op = AttributeOperator::Equals;
            else if (m_at < m_token.size() && m_token[m_at] == '=') {
                test.op = operatorBefore(first);
                ++m_at;
            }
            skipWhite();
            test.value = attributeValue();
        }
        // The search starts after the value, so a "]" inside quotes does not end the test, and
        // anything between the value and the bracket is skipped. Without a "]" the rest of the
        // token is used up.
        const size_t close = m_token.find(']', m_at);
        m_at = close == std::string_view::npos ? m_token.size() : close + 1;
        m_step.attributes.push_back(std::move(test));
    }

    std::string attributeValue()
    {
        if (m_at < m_token.size() && (m_token[m_at] == '"' || m_token[m_at] == '\'')) {
            const size_t start = m_at + 1;
            const size_t close = m_token.find(m_token[m_at], start);
            // An unclosed quote takes the rest of the token as the value; the std::min below turns
            // npos into the token's end.
            m_at = close == std::string_view::npos ? m_token.size() : close + 1;
            return std::string(m_token.substr(start, std::min(close, m_token.size()) - start));
        }
        const size_t start = m_at;
        const size_t close = m_token.find(']', start);
        // Stops on the "]" and not past it, because attribute() still looks for it. [a=b c ] gives
        // "b c", the trailing blank trimmed.
        m_at = close == std::string_view::npos ? m_token.size() : close;
        return std::string(stdext::rtrimmed(m_token.substr(start, m_at - start)));
    }

    // Past the ")" that closes the "(" at m_at, quoted strings skipped; the
    // end of the token when none does.
    size_t argumentEnd() const
    {
        // m_at stands on the "(", so the depth is 1 before any ")" is met and the decrement cannot
        // wrap. For ":not(:is(.a))" the inner ")" brings it from 2 to 1 and the outer one to 0.
        size_t depth = 0;
        for (size_t i = m_at; i < m_token.size(); ++i) {
            const char c = m_token[i];
            // A parenthesis inside quotes, as in :not([a=")"]), must not count. The loop goes on
            // after the closing quote.
            if (c == '"' || c == '\'') {
                const size_t close = m_token.find(c, i + 1);
                if (close == std::string_view::npos)
                    return m_token.size();
                i = close;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return i + 1;
            }
        }
        return m_token.size();
    }

    // Starts after the colon. "::before" comes here twice, first with an empty text and then with
    // "before"; classify refuses both, so neither restricts the step.
    void pseudoClass()
    {
        const size_t start = m_at;
        identifier();
        if (m_at < m_token.size() && m_token[m_at] == '(')
            m_at = argumentEnd();
        const std::string_view text = m_token.substr(start, m_at - start);
        // Node mode is a flag of the step; no pseudo-class is recorded for it.
        if (std::find(std::begin(kNodeModePseudos), std::end(kNodeModePseudos), text) != std::end(kNodeModePseudos)) {
            m_step.nodeMode = true;
            return;
        }
        PseudoClass pseudo;
        if (!classify(text, pseudo))
            return;
        pseudo.text = text;
        m_step.pseudos.push_back(std::move(pseudo));
    }

    // False for a pseudo-class that matches every node.
    bool classify(std::string_view text, PseudoClass& pseudo) const
    {
        for (const NamedPseudo& named : kNamedPseudos) {
            if (text == named.name) {
                pseudo.kind = named.kind;
                return true;
            }
        }
        // A functional form without its closing parenthesis is left out like an unknown name.
        if (!text.ends_with(')'))
            return false;
        for (const NamedPseudo& functional : kFunctionalPseudos) {
            if (text.starts_with(functional.name)) {
                pseudo.kind = functional.kind;
                // Cuts off the name with its "(" and the final ")": "nth-child(2n+1)" has 15
                // characters, 10 of them the name, which leaves the 4 of "2n+1". The name ends in
                // "(" and the text in ")", so the length cannot go below zero.
                argument(text.substr(functional.name.size(), text.size() - functional.name.size() - 1), pseudo);
                return true;
            }
        }
        return false;
    }

    void argument(std::string_view argument, PseudoClass& pseudo) const
    {
        switch (pseudo.kind) {
        case PseudoKind::NthChild:
        case PseudoKind::NthLastChild:
        case PseudoKind::NthOfType:
        case PseudoKind::NthLastOfType: pseudo.nth = NthExpression::parse(argument); return;
        default: break;
        }
        // Bounds the recursion through compileSelector and parseCompound: a compound at depth 31
        // may still compile arguments at depth 32, one at depth 32 may not. The nth forms have
        // returned already and work at any depth.
        if (m_depth + 1 > kMaxLogicalDepth) {
            pseudo.kind = PseudoKind::Nothing;
            return;
        }
        // Drops pieces that compile to nothing, such as the blank one in ":is( , .a)" or one with
        // more than kMaxSteps compounds.
        const auto keep = [&](std::string_view piece) {
            CompiledSelector compiled = compileSelector(piece, m_depth + 1);
            if (!compiled.empty())
                pseudo.arguments.push_back(std::make_shared<const CompiledSelector>(std::move(compiled)));
        };
        // The argument of ":has" is one relative selector.
        if (pseudo.kind == PseudoKind::Has) {
            keep(argument);
            return;
        }
        for (const std::string_view piece : splitSelectors(argument))
            keep(piece);
    }

    std::string_view m_token;
    int m_depth;
    size_t m_at = 0;
    SelectorStep m_step;
};

// An optional sign and at least one digit; what follows the digits is
// ignored. None outside the 32-bit signed range.
std::optional<int64_t> readInteger(std::string_view text)
{
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++at;
    // A sign alone, or text that starts with anything else, is no number.
    if (at == text.size() || text[at] < '0' || text[at] > '9')
        return std::nullopt;
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // The bound is one above the 32-bit maximum so that -2147483648 passes; the positive
        // 2147483648 is refused after the sign is applied. Testing at each digit also keeps the
        // 64-bit value from overflowing on long input.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return value;
}

} // namespace

NthExpression NthExpression::parse(std::string_view expression)
{
    std::string text;
    // Dropping white space and case makes "2N + 1" read as "2n+1".
    for (const char c : expression) {
        if (!stdext::isWhitespace(c))
            text += lowered(c);
    }
    // The keywords must be tested before the search for "n": "even" contains one and would be read
    // as a broken coefficient.
    if (text == "odd")
        return {true, 2, 1};
    if (text == "even")
        return {true, 2, 0};
    const size_t n = text.find('n');
    // A plain number is a zero step: "5" gives a = 0 and b = 5, which matches index 5 alone.
    if (n == std::string::npos) {
        const std::optional<int64_t> b = readInteger(text);
        return b ? NthExpression{true, 0, *b} : NthExpression{};
    }
    const std::string_view before = std::string_view(text).substr(0, n);
    const std::string_view after = std::string_view(text).substr(n + 1);
    // A bare sign or nothing before the "n" means one: "-n+3" gives a = -1 and b = 3, while "3n"
    // gives a = 3 and b = 0.
    std::optional<int64_t> a;
    if (before.empty() || before == "+")
        a = 1;
    else if (before == "-")
        a = -1;
    else
        a = readInteger(before);
    const std::optional<int64_t> b = after.empty() ? std::optional<int64_t>(0) : readInteger(after);
    if (!a || !b)
        return {};
    return {true, *a, *b};
}

bool NthExpression::matches(int64_t index) const
{
    if (!valid)
        return false;
    // Also keeps the remainder below from dividing by zero.
    if (a == 0)
        return index == b;
    // The index matches when it equals a * n + b for some whole n of at least 0. With "-n+3",
    // index 2 has offset -1 and n = 1, a match; index 4 has offset 1 and n = -1, none. So indexes
    // 1 to 3 match.
    const int64_t offset = index - b;
    return offset % a == 0 && offset / a >= 0;
}

bool matchesNth(int64_t index, std::string_view expression)
{
    // Parses the text on each call; a compiled PseudoClass holds its expression ready instead.
    return NthExpression::parse(expression).matches(index);
}

std::vector<std::string_view> splitSelectors(std::string_view list)
{
    std::vector<std::string_view> pieces;
    NestingDepth depth;
    size_t start = 0;
    // Runs one position past the end, which closes the last piece as a comma would.
    // "a,:is(b,c),,d" gives "a", ":is(b,c)" and "d".
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && (list[i] != ',' || !depth.atTop())) {
            depth.step(list[i]);
            continue;
        }
        if (i > start)
            pieces.push_back(list.substr(start, i - start));
        start = i + 1;
    }
    return pieces;
}

std::vector<std::string_view> tokenizeSelector(std::string_view selector)
{
    std::vector<std::string_view> tokens;
    NestingDepth depth;
    size_t start = 0;
    // Ends the token before `end` and steps over the separator there. Nothing is added between two
    // separators, so "a > b" and "a>b" give the same three tokens.
    const auto endToken = [&](size_t end) {
        if (end > start)
            tokens.push_back(selector.substr(start, end - start));
        start = end + 1;
    };
    for (size_t i = 0; i < selector.size(); ++i) {
        const char c = selector[i];
        // Only at the top level: the "~" of [a~=b] and the "+" of :nth-child(2n + 1) belong to
        // their compound.
        if (depth.atTop() && (c == '>' || c == '+' || c == '~')) {
            endToken(i);
            tokens.push_back(selector.substr(i, 1));
        } else if (depth.atTop() && stdext::isWhitespace(c)) {
            endToken(i);
        } else {
            depth.step(c);
        }
    }
    endToken(selector.size());
    return tokens;
}

SelectorStep parseCompound(std::string_view token, int depth)
{
    return CompoundReader(token, depth).read();
}

CompiledSelector compileSelector(std::string_view selector, int depth)
{
    CompiledSelector compiled;
    // A blank stands for the descendant combinator until a combinator token replaces it.
    char pending = ' ';
    for (const std::string_view token : tokenizeSelector(selector)) {
        // A leading combinator goes to the first compound, as ":has(> .a)" needs; a trailing one
        // has no compound to go to and is dropped.
        if (isCombinatorToken(token)) {
            pending = token[0];
            continue;
        }
        // Reached at the 65th compound: the whole selector becomes empty, not cut short, since a
        // shortened one would match other nodes.
        if (compiled.steps.size() == kMaxSteps)
            return {};
        SelectorStep step = parseCompound(token, depth);
        step.combinator = combinatorOf(pending);
        compiled.steps.push_back(std::move(step));
        // Reset so that a combinator ties only the compound right after it.
        pending = ' ';
    }
    // "a > b c" ends up as c with Descendant, b with Child, then a with Descendant: each step's
    // combinator leads to the step after it.
    std::reverse(compiled.steps.begin(), compiled.steps.end());
    return compiled;
}

}
