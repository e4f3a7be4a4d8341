/*
 * Splits a widget's decoration into two calls for drawSelf to make before and after its content,
 * both over the whole rectangle rather than the padding rectangle.
 */
#include "uigamewidget.h"

namespace {

// A fainter background is not drawn.
constexpr float kMinDrawnAlpha = 0.003f;

} // namespace

void UIGameWidget::drawBeneathContent()
{
    if (getBackgroundColor().aF() > kMinDrawnAlpha)
        drawBackground(getRect());
    if (getImageTexture())
        drawImage(getRect());
}

void UIGameWidget::drawAboveContent()
{
    if (hasBorder())
        drawBorder(getRect());
    if (getIconTexture())
        drawIcon(getRect());
    if (!getDrawText().empty())
        drawText(getRect());
}
