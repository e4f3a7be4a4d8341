/*
 * Orders two nodes by lifting the deeper one to the depth of the other, then both together until
 * they share a parent, where siblingBefore decides. Nothing is stored, so each comparison walks up
 * to the roots.
 */
#include "htmldocumentorder.h"

#include "htmltreenode.h"

#include <cstddef>
#include <functional>

namespace html {

namespace {

size_t depthOf(const HtmlTreeNode* node)
{
    size_t depth = 0;
    for (; node->parentNode(); node = node->parentNode())
        ++depth;
    return depth;
}

// Of two children of one parent.
bool siblingBefore(const HtmlTreeNode& a, const HtmlTreeNode& b)
{
    // The positions among element children are counted once per parent.
    if (a.isElement() && b.isElement())
        return a.elementPosition() < b.elementPosition();
    // Reached when at least one of the two is not an element; the walk is linear in the siblings
    // after `a`.
    for (const HtmlTreeNode* node = a.nextSiblingNode(); node; node = node->nextSiblingNode()) {
        if (node == &b)
            return true;
    }
    return false;
}

} // namespace

bool documentOrderLess(const HtmlTreeNode& a, const HtmlTreeNode& b)
{
    const HtmlTreeNode* x = &a;
    const HtmlTreeNode* y = &b;
    size_t depthX = depthOf(x);
    size_t depthY = depthOf(y);
    for (; depthX > depthY; --depthX)
        x = x->parentNode();
    // Here `b` is `a` itself or its ancestor, so `a` does not come first. Equality after the
    // second lift means the reverse.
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
    // Both reached a root without meeting.
    if (!x->parentNode())
        return std::less<const HtmlTreeNode*>{}(x, y);
    return siblingBefore(*x, *y);
}

}
