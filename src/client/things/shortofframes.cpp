/*
 * In an optimised client capped at 60, 57 frames count as short, 58 do not.
 */
#include "shortofframes.h"

#include <framework/app/graphicalapplication.h>

#include <cstdint>

namespace {

constexpr uint16_t kSmoothFps = 58;

}

bool isShortOfFrames()
{
    return g_app.isOptimized() && g_app.getFps() <= g_app.getMaxFps() && g_app.getFps() < kSmoothFps;
}
