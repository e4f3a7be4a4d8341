/*
 * Lets the game objects ask about the map without depending on it. The base class bodies answer
 * for a world with no map, mostly with empty values and ignored calls, while an installed world
 * overrides them. Two bodies do real work: letting go of a widget destroys it, and a path search
 * still reports back through the dispatcher.
 */
#include "thingsworld.h"

#include <framework/core/standin.h>
#include <framework/events/eventdispatcher.h>
#include <framework/ui/widget/uiwidget.h>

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
    // The widget is destroyed although false is returned, since the result only tells whether a
    // table held it. The test keeps a second call from destroying it twice.
    if (widget && !widget->isDestroyed())
        widget->destroy();
    return false;
}

UIWidgetPtr ThingsWorld::getAttachedWidgetsParent() const
{
    return nullptr;
}

AttachableObjectPtr ThingsWorld::getTile(const Position& position) const
{
    (void)position;
    return nullptr;
}

ThingsWorld::TileHooks ThingsWorld::getTileHooks(const Position& position) const
{
    (void)position;
    return {};
}

uint16_t ThingsWorld::getGroundSpeed(const Position& position) const
{
    (void)position;
    return 0;
}

int ThingsWorld::getTileElevation(const Position& position) const
{
    (void)position;
    // Below zero, so callers can tell a missing tile from one with elevation 0.
    return -1;
}

int ThingsWorld::getElevationOfTile(const AttachableObjectPtr& tile) const
{
    (void)tile;
    return -1;
}

bool ThingsWorld::canShoot(const Position& position, int distance) const
{
    (void)position;
    (void)distance;
    return false;
}

void ThingsWorld::updateSelectedThing(const Position& position)
{
    (void)position;
}

AttachableObjectPtr ThingsWorld::getOrCreateTile(const Position& position)
{
    (void)position;
    return nullptr;
}

void ThingsWorld::addWalkingCreature(const AttachableObjectPtr& tile, const CreaturePtr& creature)
{
    (void)tile;
    (void)creature;
}

void ThingsWorld::removeWalkingCreature(const AttachableObjectPtr& tile, const CreaturePtr& creature)
{
    (void)tile;
    (void)creature;
}

void ThingsWorld::notifyTileUpdate(const AttachableObjectPtr& tile, const ThingPtr& thing)
{
    (void)tile;
    (void)thing;
}

void ThingsWorld::requestViewsRepaint() {}

Position ThingsWorld::getCentralPosition() const
{
    return {};
}

// As a search would answer: later, on the logic thread.
void ThingsWorld::findPathAsync(const Position& start, const Position& goal, std::function<void(const PathFindResultPtr&)> callback)
{
    auto result = std::make_shared<PathFindResult>();
    result->start = start;
    result->destination = goal;
    // Queued rather than called here, so the caller finishes its own work before the answer comes.
    // The lambda shares ownership of the result until then. The callback must not be empty, as
    // calling an empty std::function throws.
    g_dispatcher.addEventEx("Event", [callback = std::move(callback), result] { callback(result); });
}

void ThingsWorld::removeThing(const ThingPtr& thing)
{
    (void)thing;
}

void ThingsWorld::removeStaticText(const StaticTextPtr& text)
{
    (void)text;
}

void ThingsWorld::removeAnimatedText(const AnimatedTextPtr& text)
{
    (void)text;
}

ThingsWorld& thingsWorld()
{
    return g_thingsWorld ? *g_thingsWorld : standIn<ThingsWorld>();
}

void setThingsWorld(ThingsWorld* world)
{
    // Not owned, so the world must outlive its installation.
    g_thingsWorld = world;
}
