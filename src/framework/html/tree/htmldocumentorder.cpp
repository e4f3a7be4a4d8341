#include "htmldocumentorder.h"

#include "htmlnode.h"

#include <cstddef>
#include <functional>

namespace html {

namespace {

size_t depthOf(const HtmlNode* node)
{
    size_t depth = 0;
    for (; node->parentNode(); node = node->parentNode())
        ++depth;
    return depth;
}

// Of two children of one parent.
bool siblingBefore(const HtmlNode& a, const HtmlNode& b)
{
    // The positions among element children are counted once per parent.
    if (a.isElement() && b.isElement())
        return a.elementPosition() < b.elementPosition();
    for (const HtmlNode* node = a.nextSiblingNode(); node; node = node->nextSiblingNode()) {
        if (node == &b)
            return true;
    }
    return false;
}

} // namespace

bool documentOrderLess(const HtmlNode& a, const HtmlNode& b)
{
    const HtmlNode* x = &a;
    const HtmlNode* y = &b;
    size_t depthX = depthOf(x);
    size_t depthY = depthOf(y);
    for (; depthX > depthY; --depthX)
        x = x->parentNode();
    if (x == y)
        return false;
    for (; depthY > depthX; --depthY)
        y = y->parentNode();
    if (x == y)
        return true;
    while (x->parentNode() != y->parentNode()) {
        x = x->parentNode();
        y = y->parentNode();
    }
    if (!x->parentNode())
        return std::less<const HtmlNode*>{}(x, y);
    return siblingBefore(*x, *y);
}

}
