#pragma once

// This folder holds the styles: the readers of base and CSS style values,
// the values a shared style keeps read (ResolvedStyle), the names its Lua
// chunks carry, and the classes that apply a style to a widget (this one,
// BaseStyleApplier, ImageStyleApplier, TextStyleApplier).
//
// How a style reaches a widget: an application evaluates the "!" values,
// runs the widget's style handler (onStyleApply, whose default reads the
// base, image and text properties with the appliers beside this one), tells
// the scripts, and on the first application gives the widget the focus its
// parent's policy asks for. A value that does not read ends the pass and is
// logged.
//
// The widget keeps its style; the "$" state styles of it follow the
// widget's states: on each change what the last state style changed goes
// back to the base style's value and the styles whose states hold are
// applied anew. A change during an application is deferred until it ends.

#include <framework/ui/declarations.h>

#include <framework/resources/zbmldeclarations.h>

#include <string_view>

class StyleApplier
{
public:
    explicit StyleApplier(UIWidget& widget) : m_widget(widget) {}

    void apply(const ZBMLNodePtr& styleNode);
    // What a widget's style handler does unless a kind of widget adds to
    // it: the id, the base, image and text properties, then the kind's own.
    void applyProperties(const ZBMLNodePtr& styleNode);

    // Applies a copy of the stored style of that name, or the node, and
    // keeps it as the widget's style; merge adds the node to it.
    void set(std::string_view name);
    void setFromNode(const ZBMLNodePtr& styleNode);
    void merge(const ZBMLNodePtr& styleNode);
    void updateStateStyle();

private:
    UIWidget& m_widget;
};
