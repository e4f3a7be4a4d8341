#pragma once

class AttachedWidgetRegistry;
class MapView;

// Where the widgets attached to map objects stand over a map view, moved
// there each frame after the view's visible tiles were updated: over their
// tile, or over their thing where it is drawn, a creature with its step,
// jump and displacement, in the window's display density. Hidden and
// destroyed widgets, and those of objects off the map, stay where they are.
class AttachedWidgetPlacement
{
public:
    explicit AttachedWidgetPlacement(const MapView& view) : m_view(view) {}

    void place(const AttachedWidgetRegistry& widgets) const;

private:
    const MapView& m_view;
};
