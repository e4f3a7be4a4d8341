#include "userinterface.h"

#include <framework/core/rect.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>

void UserInterface::render(DrawPoolType type)
{
    // The root draws nothing: the pool's frame buffer of the root's size is
    // cleared and drawn over the window.
    const Rect root(Point(0, 0), getRootSize());
    g_drawPool.preDraw(type, nullptr, nullptr, Rect(Point(0, 0), g_graphics.getViewportSize()), root);
}
