/*
 * Writes a node tree as indented text into one growing string. The walk visits a parent before its
 * children and produces one line for each node, passing values that hold line feeds on to be
 * written as blocks.
 */
#include "zbmlemitter.h"

#include "zbmlnode.h"

#include <string_view>
#include <vector>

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
    // For "a\nb\n" this writes the lines a and b and stops at the end of the text, so the final
    // line feed gives no empty line; the "|" stands for it.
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
        // A bare tag is enough for a plain node without a value, but a unique or null one needs
        // the colon.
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

// Depth first with a stack of its own: a tree may be deeper than the call
// stack.
void appendTree(std::string& out, const ZBMLNode& root, int rootDepth)
{
    struct Level
    {
        const ZBMLNode* node;
        int depth;
        size_t nextChild;
    };
    std::vector<Level> levels;
    auto enter = [&](const ZBMLNode& node, int depth) {
        // A negative depth must not reach appendIndent, where the cast would make it a huge count.
        if (depth >= 0)
            appendNodeLine(out, node, depth);
        levels.push_back({&node, depth, 0});
    };

    enter(root, rootDepth);
    while (!levels.empty()) {
        Level& level = levels.back();
        const ZBMLNodeList& children = level.node->childList();
        if (level.nextChild == children.size()) {
            levels.pop_back();
            continue;
        }
        // Line feeds go before a child, so the result has none at its end, and the first child of
        // a root without a line gets none.
        if (level.nextChild > 0 || level.depth >= 0)
            out += '\n';
        const ZBMLNode& child = *children[level.nextChild++];
        // Entering pushes onto the vector and may move its elements, so `level` must not be used
        // after this call.
        enter(child, level.depth + 1);
    }
}

}

std::string emitNode(const ZBMLNode& node, int depth)
{
    std::string out;
    appendTree(out, node, depth);
    return out;
}
