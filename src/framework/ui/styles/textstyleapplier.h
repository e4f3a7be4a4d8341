#pragma once

// Applies a style's text properties to a widget: the TrueType font with
// its stroke ("ttf-*", "stroke"), then the text, the font, its alignment,
// resizing and wrapping ("text*", "font*", "word-break", "overflow-wrap",
// "hyphens").

#include <framework/ui/declarations.h>

#include <framework/resources/zbmldeclarations.h>

class TextStyleApplier
{
public:
    explicit TextStyleApplier(UIWidget& widget) : m_widget(widget) {}

    void apply(const ZBMLNodePtr& styleNode);

private:
    UIWidget& m_widget;
};
