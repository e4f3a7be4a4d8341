#pragma once

// Small values a widget keeps together: the order each of its parts draws
// at, and its focus among its children.

#include <framework/ui/declarations.h>

#include <framework/core/const.h>
#include <framework/graphics/drawpool/drawpooltype.h>

struct WidgetDrawOrders
{
    DrawOrder background = DrawOrder::First;
    DrawOrder image = DrawOrder::First;
    DrawOrder icon = DrawOrder::First;
    DrawOrder text = DrawOrder::First;
    DrawOrder border = DrawOrder::First;
};

// The focused child, why the widget last gained or lost the focus, and which
// child a style's first application focuses.
struct WidgetFocusState
{
    UIWidgetPtr child;
    Fw::FocusReason lastReason = Fw::ActiveFocusReason;
    Fw::AutoFocusPolicy autoPolicy = Fw::AutoFocusLast;
};
