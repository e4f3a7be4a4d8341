#pragma once

// Applies a style's image properties ("image-*") to a widget.

#include <framework/ui/declarations.h>

#include <framework/resources/zbmldeclarations.h>

class ImageStyleApplier
{
public:
    explicit ImageStyleApplier(UIWidget& widget) : m_widget(widget) {}

    void apply(const ZBMLNodePtr& styleNode);

private:
    UIWidget& m_widget;
};
