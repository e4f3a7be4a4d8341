// The base style properties: each child of a style node is one property,
// applied through the widget's setter for it.

#include "uiwidget.h"

#include <framework/resources/zbmlnode.h>

void UIWidget::parseBaseStyle(const ZBMLNodePtr&) {}
