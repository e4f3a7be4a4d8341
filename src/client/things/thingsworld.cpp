#include "thingsworld.h"

#include <framework/core/standin.h>
#include <framework/ui/uiwidget.h>

namespace {

ThingsWorld* g_thingsWorld = nullptr;

}

void ThingsWorld::addAttachedWidget(const UIWidgetPtr& widget, const AttachableObjectPtr& owner)
{
    (void)widget;
    (void)owner;
}

bool ThingsWorld::isWidgetAttached(const UIWidgetPtr& widget) const
{
    (void)widget;
    return false;
}

bool ThingsWorld::removeAttachedWidget(const UIWidgetPtr& widget)
{
    if (widget && !widget->isDestroyed())
        widget->destroy();
    return false;
}

UIWidgetPtr ThingsWorld::getAttachedWidgetsParent() const
{
    return nullptr;
}

ThingsWorld& thingsWorld()
{
    return g_thingsWorld ? *g_thingsWorld : standIn<ThingsWorld>();
}

void setThingsWorld(ThingsWorld* world)
{
    g_thingsWorld = world;
}
