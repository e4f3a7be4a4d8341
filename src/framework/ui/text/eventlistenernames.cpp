/*
 * Builds the table by value; its keys view string literals, which outlive it.
 */
#include "eventlistenernames.h"

EventListenerNameMap makeEventListenerNames()
{
    return {
        {"text-click", WidgetEvent::TextClick},
        {"text-hover", WidgetEvent::TextHover},
    };
}
