/*
 * Turns a tree into HTML text by appending to one output string. serializeHtml walks the nodes
 * with its own stack: an element writes its start tag, then goes back on the stack marked as
 * closing beneath its children, so that its own text and end tag come out after them.
 * appendStartTag puts the attributes in order and adds earlier class tokens, and text and bindings
 * pass through the escaping functions on their way out.
 */
#include "htmlserializer.h"

#include "htmltreenode.h"

#include <algorithm>
#include <vector>

namespace html {

namespace {

// The white space that separates class tokens.
constexpr std::string_view kWhite = "\t\n\f\r ";

bool hasRawText(const HtmlTreeNode& element)
{
    return element.getTag() == "script" || element.getTag() == "style";
}

// An empty value is written as the bare name, as in " disabled". The name goes out unescaped.
void appendAttribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    if (value.empty())
        return;
    out += "=\"";
    appendEscapedAttribute(out, value);
    out += '"';
}

// The tokens are views into the value and last only as long as its text. For "a  b" the loop takes
// 0 to 1, skips to 3 and takes 3 to 4; the min turns a missing separator at the end into the size.
std::vector<std::string_view> classTokens(std::string_view value)
{
    std::vector<std::string_view> tokens;
    for (size_t at = value.find_first_not_of(kWhite); at != std::string_view::npos; at = value.find_first_not_of(kWhite, at)) {
        const size_t end = std::min(value.find_first_of(kWhite, at), value.size());
        tokens.push_back(value.substr(at, end - at));
        at = end;
    }
    return tokens;
}

// A repeated "class" attribute keeps the last value and the tokens of all:
// the tokens before the last value's go into a "class" attribute of their
// own before it.
void appendEarlierClasses(std::string& out, const HtmlTreeNode& element, std::string_view value)
{
    const std::vector<std::string>& classes = element.getClasses();
    const std::vector<std::string_view> last = classTokens(value);
    // The list of classes must end with the last value's tokens for the rest to count as earlier
    // ones. With classes a, b, c and the value "b c", "a" is left over and is written first; with
    // equal counts nothing is left.
    if (classes.size() <= last.size() || !std::equal(last.begin(), last.end(), classes.end() - static_cast<std::ptrdiff_t>(last.size())))
        return;
    std::string earlier;
    for (size_t i = 0; i + last.size() < classes.size(); ++i)
        earlier += (i ? " " : "") + classes[i];
    appendAttribute(out, "class", earlier);
}

// Leaves the tag open: the caller adds either " />" or ">".
void appendStartTag(std::string& out, const HtmlTreeNode& element)
{
    out += '<';
    out += element.getTag();
    std::vector<const Attributes::value_type*> attributes;
    attributes.reserve(element.getAttributes().size());
    for (const auto& attribute : element.getAttributes())
        attributes.push_back(&attribute);
    // Sorted by name so that the same attributes give the same text, whatever order their
    // container lists them in.
    std::sort(attributes.begin(), attributes.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* attribute : attributes) {
        if (attribute->first == "class")
            appendEarlierClasses(out, element, attribute->second);
        appendAttribute(out, attribute->first, attribute->second);
    }
}

// Escaped as text is, so that the reader decodes it back, with a closing
// brace before another or at the end written as a reference: it would end
// the binding early.
void appendBinding(std::string& out, std::string_view expression)
{
    out += "{{";
    std::string escaped;
    // Escaping has to come before the braces are replaced, or the "&" of each reference would be
    // escaped in turn. The expression "{a:{b:1}}" becomes "{{{a:{b:1&#125;&#125;}}", while "f({})"
    // keeps its brace, as a ")" follows it.
    appendEscapedText(escaped, expression);
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '}' && (i + 1 == escaped.size() || escaped[i + 1] == '}'))
            out += "&#125;";
        else
            out += escaped[i];
    }
    out += "}}";
}

} // namespace

// Of a run of braces only the last can stay as it is, and only if other text follows: "a{{b"
// becomes "a&#123;{b".
void appendEscapedText(std::string& out, std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '{':
            // A brace before another, or before whatever follows the text,
            // would read back as the start of a binding.
            out += i + 1 == text.size() || text[i + 1] == '{' ? "&#123;" : "{";
            break;
        default: out += text[i];
        }
    }
}

// The result fits only between double quotes, as appendAttribute writes them; single quotes and
// "<" are left alone.
void appendEscapedAttribute(std::string& out, std::string_view value)
{
    for (const char c : value) {
        if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
}

std::string serializeHtml(const HtmlTreeNode& top)
{
    struct Pending
    {
        const HtmlTreeNode* node;
        // The element's own text and end tag, after its children.
        bool closing;
    };
    std::string out;
    std::vector<Pending> pending{{&top, false}};
    // Pushed in reverse, so that the first child is taken off the stack first.
    const auto pushChildren = [&](const HtmlTreeNode& node) {
        for (auto child = node.getChildren().rbegin(); child != node.getChildren().rend(); ++child)
            pending.push_back({child->get(), false});
    };
    while (!pending.empty()) {
        // Copied out of the stack, because pop_back ends the entry and later pushes may move the
        // storage.
        const auto [node, closing] = pending.back();
        pending.pop_back();
        if (closing) {
            // The content of these elements goes out as it is, since references are not decoded
            // inside them.
            if (hasRawText(*node))
                out += node->getOwnText();
            else
                appendEscapedText(out, node->getOwnText());
            out += "</" + node->getTag() + ">";
            continue;
        }
        switch (node->getNodeType()) {
        case HtmlNodeType::Text:
            if (node->isBinding())
                appendBinding(out, node->getOwnText());
            else
                appendEscapedText(out, node->getOwnText());
            break;
        case HtmlNodeType::Comment: out += "<!--" + node->getOwnText() + "-->"; break;
        case HtmlNodeType::Declaration: out += "<!" + node->getOwnText() + ">"; break;
        case HtmlNodeType::Element:
            if (node->getTag() == HtmlTreeNode::kRootTag) {
                pushChildren(*node);
                break;
            }
            appendStartTag(out, *node);
            // Any element with neither children nor own text is closed within its start tag and
            // needs no closing entry.
            if (node->getChildren().empty() && node->getOwnText().empty()) {
                out += " />";
                break;
            }
            out += '>';
            // The closing entry goes on before the children and so comes off after the last of
            // them and all that they push.
            pending.push_back({node, true});
            pushChildren(*node);
            break;
        }
    }
    return out;
}

}
