#pragma once

// Applies a style's base properties to a widget: geometry, colours,
// borders, margins and paddings, switches, the layout and anchors, the CSS
// values and the Lua fields ("@" handlers, "&" values), each through the
// widget's setter for it. A style that many widgets apply has its values
// read already (ResolvedStyle); any other node is read here the same way.

#include "basestylevalues.h"

#include <framework/ui/declarations.h>

#include <cstddef>

class ResolvedStyle;

class BaseStyleApplier
{
public:
    explicit BaseStyleApplier(UIWidget& widget) : m_widget(widget) {}

    // `resolved` is the style's values read once, or null.
    void apply(const ZBMLNodePtr& styleNode, const ResolvedStyle* resolved);

private:
    void applyFields(const ZBMLNode& styleNode);
    void applyProperty(const ZBMLNodePtr& property);
    void applyValue(const BaseStyleValue& value);
    void applyMarginEdge(BoxSide side, const BaseStyleValue& value, size_t edge);
    void applyLayout(const ZBMLNodePtr& property);
    void applyAnchor(const ZBMLNode& node);
    void applyInheritText(const ZBMLNode& node);

    UIWidget& m_widget;
};
