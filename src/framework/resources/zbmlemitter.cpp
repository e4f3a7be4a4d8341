#include "zbmlemitter.h"

#include "zbmlnode.h"

#include <string_view>

namespace {

void appendIndent(std::string& out, int depth)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

// A text with line feeds becomes a block: "|-" keeps no final line feed,
// "|" one and "|+" all of them.
void appendBlock(std::string& out, std::string_view text, int depth)
{
    if (text.ends_with("\n\n"))
        out += "|+";
    else if (text.ends_with('\n'))
        out += '|';
    else
        out += "|-";

    size_t lineStart = 0;
    while (lineStart < text.size()) {
        const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        out += '\n';
        appendIndent(out, depth + 1);
        out.append(text.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
    }
}

void appendNodeLine(std::string& out, const ZBMLNode& node, int depth)
{
    appendIndent(out, depth);
    if (node.tag().empty()) {
        out += '-';
    } else {
        out += node.tag();
        if (!node.value().empty() || node.isUnique() || node.isNull())
            out += ':';
    }

    if (node.isNull()) {
        out += " ~";
    } else if (!node.value().empty()) {
        const std::string text = node.value<std::string>();
        out += ' ';
        if (text.find('\n') == std::string::npos)
            out += text;
        else
            appendBlock(out, text, depth);
    }
}

void appendNode(std::string& out, const ZBMLNode& node, int depth)
{
    if (depth >= 0)
        appendNodeLine(out, node, depth);

    bool first = true;
    for (const ZBMLNodePtr& child : node.childList()) {
        if (!first || depth >= 0)
            out += '\n';
        first = false;
        appendNode(out, *child, depth + 1);
    }
}

}

std::string emitNode(const ZBMLNode& node, int depth)
{
    std::string out;
    appendNode(out, node, depth);
    return out;
}
