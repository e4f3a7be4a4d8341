/*
 * Draws the thing that a subclass supplies through shownThing(), which may be null. The thing is
 * drawn at the pass's own draw point, and releasing the pass puts the result into the padding
 * rectangle.
 */
#include "uithingwidget.h"

#include "thingframepass.h"

#include <client/things/thing.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/zbmlnode.h>

UIThingWidget::UIThingWidget()
{
    setDraggable(true);
}

void UIThingWidget::setShader(std::string_view name)
{
    m_shader.set(name, shownThing());
}

bool UIThingWidget::hasShader() const
{
    return ThingShaderSlot::isApplied(shownThing());
}

bool UIThingWidget::applySharedStyleKey(std::string_view tag, const ZBMLNodePtr& node)
{
    // False tells the caller that the key is still unhandled.
    if (tag != "virtual")
        return false;
    m_virtual = node->value<bool>();
    return true;
}

void UIThingWidget::drawSelf(DrawPoolType pool)
{
    if (pool != DrawPoolType::ForegroundUI || !g_drawPool.getCurrentPool())
        return;
    drawBeneathContent();
    if (Thing* thing = shownThing(); thing && m_thingVisible) {
        ThingFramePass pass(*g_drawPool.getCurrentPool(), thing->getExactSize(), thing->getDisplacement());
        thing->draw(pass.getDrawPoint());
        pass.release(getPaddingRect());
    }
    drawAboveContent();
}
