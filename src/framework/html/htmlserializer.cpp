/*
 * Writes a node tree back as HTML text. The walk keeps its own stack of pending nodes instead of
 * recursing, so a deep tree does not use up the call stack. An element goes on the stack a second
 * time as a closing entry, below its children, which brings its own text and end tag out after
 * them. Text and attribute values are escaped on the way; script and style content is not.
 */
#include "htmlserializer.h"

#include "htmlnode.h"

#include <algorithm>
#include <vector>

namespace html {

namespace {

bool hasRawText(const HtmlNode& element)
{
    return element.getTag() == "script" || element.getTag() == "style";
}

void appendStartTag(std::string& out, const HtmlNode& element)
{
    out += '<';
    out += element.getTag();
    std::vector<const Attributes::value_type*> attributes;
    attributes.reserve(element.getAttributes().size());
    for (const auto& attribute : element.getAttributes())
        attributes.push_back(&attribute);
    // Sorted by name, so the same attributes give the same text whatever order their container
    // yields them in. Only pointers are moved, not the strings.
    std::sort(attributes.begin(), attributes.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* attribute : attributes) {
        out += ' ';
        out += attribute->first;
        // An empty value leaves the bare name, without an equals sign or quotes.
        if (attribute->second.empty())
            continue;
        out += "=\"";
        appendEscapedAttribute(out, attribute->second);
        out += '"';
    }
}

} // namespace

// The tree builder looks for double braces before it decodes entities, so a brace written as an
// entity cannot open a binding. In "{{a" the first brace is escaped and the second stays, as an
// "a" follows it.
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

std::string serializeHtml(const HtmlNode& top)
{
    struct Pending
    {
        const HtmlNode* node;
        // The element's own text and end tag, after its children.
        bool closing;
    };
    std::string out;
    std::vector<Pending> pending{{&top, false}};
    const auto pushChildren = [&](const HtmlNode& node) {
        // Pushed last to first, so that the first child is popped first.
        for (auto child = node.getChildren().rbegin(); child != node.getChildren().rend(); ++child)
            pending.push_back({child->get(), false});
    };
    while (!pending.empty()) {
        const auto [node, closing] = pending.back();
        pending.pop_back();
        if (closing) {
            // The tree builder stores this content undecoded, so escaping it here would change it
            // with each round trip.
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
                out += "{{" + node->getOwnText() + "}}";
            else
                appendEscapedText(out, node->getOwnText());
            break;
        case HtmlNodeType::Comment: out += "<!--" + node->getOwnText() + "-->"; break;
        case HtmlNodeType::Declaration: out += "<!" + node->getOwnText() + ">"; break;
        case HtmlNodeType::Element:
            // The root stands for no tag of the text: only its children are written.
            if (node->getTag() == HtmlNode::kRootTag) {
                pushChildren(*node);
                break;
            }
            appendStartTag(out, *node);
            if (node->getChildren().empty() && node->getOwnText().empty()) {
                out += " />";
                break;
            }
            out += '>';
            // The closing entry must go in before the children: the stack returns it once all of
            // them are written.
            pending.push_back({node, true});
            pushChildren(*node);
            break;
        }
    }
    return out;
}

}
