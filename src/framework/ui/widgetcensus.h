#pragma once

#include <framework/core/statswidgetcensus.h>

// The statistics report's census of the live widgets, seen from the
// interface's root (g_ui).
WidgetCensus takeUIWidgetCensus();
