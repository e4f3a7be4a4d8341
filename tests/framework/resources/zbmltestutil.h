#pragma once

// Helpers shared by the ZBML and configuration tests: a tree written as one
// compact line per node.

#include <framework/resources/zbmldocument.h>

#include <string>
#include <vector>

namespace zbmltest {

enum class Values {
    Raw, // the value as stored
    Text, // value<std::string>(): quotes and escapes interpreted
};

inline std::string escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// "<indent><tag or -><: when unique>< ~ when null>< =value>", children below
// their parent, one level two spaces.
inline void describeNode(const ZBMLNode& node, int depth, Values values, std::vector<std::string>& lines)
{
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += node.tag().empty() ? "-" : node.tag();
    if (node.isUnique())
        line += ':';
    if (node.isNull())
        line += " ~";
    const std::string value = values == Values::Raw ? std::string(node.value()) : node.value<std::string>();
    if (!value.empty())
        line += " =" + escaped(value);
    lines.push_back(std::move(line));
    for (const ZBMLNodePtr& child : node.childList())
        describeNode(*child, depth + 1, values, lines);
}

// The children of `root` (not the root itself).
inline std::vector<std::string> describeTree(const ZBMLNode& root, Values values = Values::Raw)
{
    std::vector<std::string> lines;
    for (const ZBMLNodePtr& child : root.childList())
        describeNode(*child, 0, values, lines);
    return lines;
}

inline ZBMLDocumentPtr parse(std::string_view text, const ZBMLVariables& globals = {})
{
    return ZBMLDocument::parseString(text, "doc.zbml", globals);
}

}
