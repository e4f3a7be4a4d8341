/*
 * Turns style words into alignment, anchor edge and focus policy values by normalising its own
 * copy of the text and comparing it with one known word after another. The three functions share
 * no state and do not call each other. In the style pass they serve icon-align, auto-focus and
 * both ends of an anchor.
 */
#include "uitranslator.h"

#include <framework/core/string.h>

namespace Fw {

AlignmentFlag parseAlignment(std::string text)
{
    stdext::tolower(text);
    stdext::eraseWhiteSpace(text);
    if (text == "topleft")
        return AlignTopLeft;
    if (text == "topright")
        return AlignTopRight;
    if (text == "bottomleft")
        return AlignBottomLeft;
    if (text == "bottomright")
        return AlignBottomRight;
    if (text == "left")
        return AlignLeftCenter;
    if (text == "right")
        return AlignRightCenter;
    if (text == "top")
        return AlignTopCenter;
    if (text == "bottom")
        return AlignBottomCenter;
    if (text == "center")
        return AlignCenter;
    return AlignNone;
}

AnchorEdge parseAnchorEdge(std::string text)
{
    stdext::tolower(text);
    stdext::eraseWhiteSpace(text);
    if (text == "left")
        return AnchorLeft;
    if (text == "right")
        return AnchorRight;
    if (text == "top")
        return AnchorTop;
    if (text == "bottom")
        return AnchorBottom;
    if (text == "horizontalcenter")
        return AnchorHorizontalCenter;
    if (text == "verticalcenter")
        return AnchorVerticalCenter;
    return AnchorNone;
}

AutoFocusPolicy parseAutoFocusPolicy(std::string text)
{
    stdext::tolower(text);
    // A blank inside the word survives this, so " First " matches below while "fi rst" falls
    // through to AutoFocusNone.
    stdext::trim(text);
    if (text == "first")
        return AutoFocusFirst;
    if (text == "last")
        return AutoFocusLast;
    return AutoFocusNone;
}

}
