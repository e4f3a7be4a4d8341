/*
 * Feeds takeWidgetCensus from two globals: the widgets of g_stats and g_ui's root.
 */
#include "widgetcensus.h"

#include "uimanager.h"
#include "widget/uiwidget.h"

#include <framework/core/stats.h>
#include <framework/core/statswidgetcensus.h>

WidgetCensus takeUIWidgetCensus()
{
    return takeWidgetCensus(g_stats.getWidgets(), g_ui.getRootWidget().get());
}
