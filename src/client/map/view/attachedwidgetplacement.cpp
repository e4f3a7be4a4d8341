/*
 * Turns the map position of each live attached widget's object into a window point and moves the
 * widget there. The point starts in frame pixels, gains a creature's drawn offset, is stretched to
 * the view's destination rectangle and is last divided by the display density. The order matters,
 * because each step works in the units the one before it left.
 */
#include "attachedwidgetplacement.h"

#include "mapview.h"

#include <client/map/creaturecalls.h>
#include <client/map/minimap/mapmath.h>
#include <client/map/tile.h>
#include <client/things/attachedwidgetregistry.h>
#include <client/things/thing.h>
#include <client/version/gamefeature.h>
#include <client/version/gameversion.h>
#include <framework/ui/widget/uiwidget.h>

#include <cmath>

namespace {

// Where a creature's widget stands beside the square, in unscaled pixels.
constexpr int kCreatureWidgetShiftX = 16;
constexpr int kCreatureWidgetShiftY = -2;

Position positionOf(const AttachableObject& object)
{
    if (object.isTile())
        return static_cast<const Tile&>(object).getPosition();
    if (object.isThing())
        return static_cast<const Thing&>(object).getPosition();
    // Neither a tile nor a thing: place() tests the result with isValid() before using it.
    return {};
}

// The creature's drawn offset from its square, in frame pixels.
Point creatureShift(const Thing& creature, float scale)
{
    // With this feature on, the creature's displacement counts as zero here and only walk, jump,
    // elevation and the fixed shift move the widget.
    const bool signedDisplacement = g_gameVersion.getFeature(Zmb::GameSignedDisplacement);
    const int displacementX = signedDisplacement ? 0 : creature.getDisplacementX();
    const int displacementY = signedDisplacement ? 0 : creature.getDisplacementY();
    const int elevation = creatureCalls().getDrawElevation(creature);
    const Point walk = creatureCalls().getWalkOffset(creature);
    const PointF jump = creatureCalls().getJumpOffset(creature);
    // The jump is rounded and subtracted apart from the rest, which is truncated. At scale 0.5, a
    // sum of 13 gives 6 and a jump of 5 gives 3, so the shift is 3; one truncation of the whole
    // would give 4.
    return {truncToInt(static_cast<float>(walk.x - displacementX + kCreatureWidgetShiftX - elevation) * scale) -
            truncToInt(std::round(scale * jump.x)),
        truncToInt(static_cast<float>(walk.y - displacementY + kCreatureWidgetShiftY - elevation) * scale) -
            truncToInt(std::round(scale * jump.y))};
}

}

void AttachedWidgetPlacement::place(const AttachedWidgetRegistry& widgets) const
{
    if (widgets.empty())
        return;
    const Rect& destination = m_view.getDestinationRect();
    const float density = m_view.getDisplayDensity();
    for (const auto& [widget, object] : widgets.liveEntries()) {
        if (widget->isDestroyed() || !widget->isVisible())
            continue;
        const Position position = positionOf(*object);
        if (!position.isValid())
            continue;
        Point frame = m_view.getFramePoint(position);
        // The shift is in frame pixels, so it has to be added before the stretch to the window
        // below.
        if (object->isThing() && static_cast<const Thing&>(*object).isCreature())
            frame += creatureShift(static_cast<const Thing&>(*object), m_view.getGeometry().scaleFactor);

        // Margins are added after the stretch and so do not grow with it: frame x 100 at scale
        // 1.5, a left margin of 4 and a destination starting at 20 give 174.
        Point point(widget->getMarginLeft() - widget->getMarginRight() +
                truncToInt(static_cast<float>(frame.x) * m_view.getHorizontalScale()) + destination.x1,
            widget->getMarginTop() - widget->getMarginBottom() + truncToInt(static_cast<float>(frame.y) * m_view.getVerticalScale()) +
                destination.y1);
        // Divides the whole point, margins and destination origin included: 174 at density 2
        // becomes 87.
        if (density != 1.0f)
            point = Point(truncToInt(static_cast<float>(point.x) / density), truncToInt(static_cast<float>(point.y) / density));
        if (const UIWidgetPtr& parent = widget->getParent())
            parent->disableUpdateTemporarily();
        widget->setRect(Rect(point, widget->getSize()));
    }
}
