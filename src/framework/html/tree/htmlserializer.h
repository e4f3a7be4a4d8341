#pragma once

// A node and its subtree written as HTML that parses back into the same
// tree. Text (of text nodes, and kept on elements such as "title",
// "textarea" and "option") has "&", "<" and ">" escaped, and a brace that
// could open a binding ("{{") written as a reference; attribute values have
// "&" and '"' escaped. Bindings are written as "{{expr}}", their expression
// escaped as text and a "}" that would end them early as a reference; the
// content of "script" and "style", comments and declarations as they are.
// An element's own text follows its children; attributes go in name order,
// and class tokens of an earlier "class" attribute than the one kept go in
// a "class" attribute before it.
//
// NOTE: a "root" element stands for a document root and is written as its
// children alone, so a tree that holds one below its top reads back with
// those children in its place.

#include <string>

namespace html {

class HtmlTreeNode;

std::string serializeHtml(const HtmlTreeNode& node);
void appendEscapedText(std::string& out, std::string_view text);
void appendEscapedAttribute(std::string& out, std::string_view value);

}
