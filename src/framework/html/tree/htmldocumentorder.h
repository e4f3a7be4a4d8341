#pragma once

namespace html {

class HtmlTreeNode;

// Whether `a` comes before `b` in document order (an ancestor before its
// descendants). Nodes of two different trees are ordered by address.
bool documentOrderLess(const HtmlTreeNode& a, const HtmlTreeNode& b);

}
