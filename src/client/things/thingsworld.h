#pragma once

// The map as the game objects reach it. The things sit below the map, which
// fills this interface when it lands (setThingsWorld); until then the
// stand-in answers as a world without a map: nothing is attached to it, and
// a widget it lets go is destroyed. Tests install a recorder.
//
// Every call comes from the logic thread.

#include "declarations.h"

#include <framework/ui/declarations.h>

class ThingsWorld
{
public:
    virtual ~ThingsWorld() = default;

    // The table of widgets that float over map objects (Map::addAttachedWidget
    // and its kin). The table keeps its owners weakly: an owner lets its
    // widgets go before it dies.
    // Enters the widget with its owner, unless the table holds it already.
    virtual void addAttachedWidget(const UIWidgetPtr& widget, const AttachableObjectPtr& owner);
    virtual bool isWidgetAttached(const UIWidgetPtr& widget) const;
    // Destroys the widget unless it is destroyed already, and forgets it;
    // false when the table did not hold it.
    virtual bool removeAttachedWidget(const UIWidgetPtr& widget);
    // The widget that attached widgets are shown in: the client's game map
    // panel; none while there is no such widget.
    virtual UIWidgetPtr getAttachedWidgetsParent() const;
};

ThingsWorld& thingsWorld();
// Null restores the stand-in.
void setThingsWorld(ThingsWorld* world);
