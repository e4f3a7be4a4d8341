#pragma once

// The searches over a widget's subtree and ancestors: children by id,
// index, position, state, style name and nearness, the same through the
// whole subtree, and up through the ancestors. They keep no state of their
// own and read the tree as the widget holds it; the widget's lookup
// operations forward to them one to one, and the searches by position take
// the topmost child first (the last drawn).

#include <framework/ui/declarations.h>

#include <framework/core/const.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>

#include <string_view>

class WidgetLookups
{
public:
    static UIWidgetPtr getChildById(const UIWidget& widget, std::string_view id);
    // By position among the children from 1, or from the last at -1.
    static UIWidgetPtr getChildByIndex(const UIWidget& widget, int index);
    static UIWidgetPtr getChildAfter(const UIWidget& widget, const UIWidgetPtr& relativeChild);
    static UIWidgetPtr getChildBefore(const UIWidget& widget, const UIWidgetPtr& relativeChild);
    static UIWidgetPtr getRootParent(const UIWidget& widget);

    static UIWidgetPtr getChildByPos(const UIWidget& widget, const Point& childPos);
    static UIWidgetPtr getChildByState(const UIWidget& widget, Fw::WidgetState state);
    static UIWidgetPtr getChildByStyleName(const UIWidget& widget, std::string_view styleName);
    static UIWidgetPtr getNearestChild(const UIWidget& widget, const Point& point);
    static UIWidgetPtr getHoveredChild(const UIWidget& widget);

    static UIWidgetPtr recursiveGetChildById(const UIWidget& widget, std::string_view id);
    static UIWidgetPtr recursiveGetChildByPos(const UIWidget& widget, const Point& childPos, bool wantsPhantom);
    static UIWidgetPtr recursiveGetChildByState(const UIWidget& widget, Fw::WidgetState state, bool wantsPhantom);
    // The descendants, each after its own descendants.
    static UIWidgetList recursiveGetChildren(const UIWidget& widget);
    static UIWidgetList recursiveGetChildrenByPos(const UIWidget& widget, const Point& childPos);
    static UIWidgetList recursiveGetChildrenByMarginPos(const UIWidget& widget, const Point& childPos);
    static UIWidgetList recursiveGetChildrenByState(const UIWidget& widget, Fw::WidgetState state);
    static UIWidgetList recursiveGetChildrenByStyleName(const UIWidget& widget, std::string_view styleName);
    // The nearest child of that id of the widget or of an ancestor.
    static UIWidgetPtr backwardsGetWidgetById(const UIWidget& widget, std::string_view id);
    // The visible children's margin rectangles united, at least the
    // padding rectangle's size; the padding rectangle when none counts.
    static Rect getChildrenRect(const UIWidget& widget);
};
