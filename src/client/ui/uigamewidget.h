#pragma once

#include <framework/ui/widget/uiwidget.h>

// The frame a game widget draws its own content in: beneath it the
// background (when it shows at all) and the image, above it the border, the
// icon and the widget's text.
class UIGameWidget : public UIWidget
{
protected:
    void drawBeneathContent();
    void drawAboveContent();
};
