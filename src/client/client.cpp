/*
 * Connects the application's frame loop to the game by deciding per draw pool whether there is
 * something to record, then handing the recording to the map widget or the user interface.
 * Session, world and assets are reached through pointers that are never null, so the code calls
 * them unchecked. The map widget is found lazily by the map pool's draw, cached under a lock, and
 * dropped once the session is offline or the widget is destroyed. The start hook has to run before
 * the session or map is used, and the stop hook releases what it set up.
 */
#include "client.h"
#include "luabindings.h"

#include <client/luaapi/clientluaapi.h>
#include <client/ui/thingwidgetsync.h>

#include <framework/app/graphicalapplication.h>
#include <framework/core/position.h>
#include <framework/core/standin.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/shaderprogram.h>
#include <framework/resources/gameconfig.h>
#include <framework/ui/userinterface.h>

#include <utility>

namespace {

// Game feature 100: the assets' sprites come from the older sprite file,
// not from sprite sheets.
constexpr auto kSpriteFileFeature = static_cast<Zmb::GameFeature>(100);

// A pool that does not exist counts as having nothing to repaint, so callers need no null check of
// their own.
bool canRepaint(DrawPoolType type)
{
    const DrawPool* pool = g_drawPool.get(type);
    return pool && pool->canRepaint();
}

} // namespace

// Each pointer starts at a standIn object, which lets the hooks and draw events run before any
// subsystem has installed its own.
Client::Client() : m_session(&standIn<GameSession>()), m_world(&standIn<GameWorld>()), m_assets(&standIn<GameAssets>()) {}

// The client keeps the bare pointer and never deletes it, so the installer must keep the object
// alive until it is replaced. The same holds for the world and the assets.
void Client::setSession(GameSession* session)
{
    m_session = session ? session : &standIn<GameSession>();
}

void Client::setWorld(GameWorld* world)
{
    m_world = world ? world : &standIn<GameWorld>();
}

void Client::setAssets(GameAssets* assets)
{
    m_assets = assets ? assets : &standIn<GameAssets>();
}

void Client::registerLuaFunctions()
{
    registerClientLuaApi(registerClientBindings);
}

void Client::init()
{
    registerLuaFunctions();
    g_gameConfig.init();
    // Reads the loaded configuration, so it must follow g_gameConfig.init().
    Position::setHighestFloor(g_gameConfig.getMaxZ());
    m_world->init();
    m_session->resetGameStates();
    // A program that an earlier step left in use would draw what follows.
    ShaderProgram::release();
    m_assets->reserveSpriteSheets(kReservedSpriteSheets);
    m_assets->initThingTypes();
}

void Client::terminate()
{
    // The held reference goes first, before the world and the assets are torn down. The
    // configuration, initialised ahead of them at the start, is terminated last.
    dropMapWidget();
    m_session->resetGameStates();
    m_session->releaseProtocol();
    m_world->clean();
    m_assets->releaseThingTypes();
    m_assets->unloadSprites();
    m_assets->clearSpriteSheets();
    g_shaders.clear();
    m_assets->clearPaperdolls();
    g_gameConfig.terminate();
}

MapWidgetPtr Client::getMapWidget() const
{
    const std::lock_guard lock(m_mapWidgetLock);
    return m_mapWidget;
}

void Client::setMapWidget(MapWidgetPtr widget)
{
    // The old widget is released outside the lock.
    MapWidgetPtr old;
    // Being declared after old, the guard is destroyed before it. With the two swapped, a widget
    // whose last reference this was would be destroyed with the lock still held.
    const std::lock_guard lock(m_mapWidgetLock);
    old = std::exchange(m_mapWidget, std::move(widget));
}

MapWidgetPtr Client::liveMapWidget()
{
    const std::lock_guard lock(m_mapWidgetLock);
    // Test and reset happen under one lock, so a widget that another thread has just installed
    // cannot be dropped by mistake.
    if (m_mapWidget && m_mapWidget->isDestroyed())
        m_mapWidget.reset();
    return m_mapWidget;
}

void Client::prepareRecording()
{
    ThingWidgetSync::syncAll();
}

void Client::preload()
{
    if (!getMapWidget())
        return;
    const MapWidgetPtr widget = liveMapWidget();
    if (!widget)
        return;
    widget->updateVisibleTiles();
    g_drawPool.runWithCurrentPool(DrawPoolType::Map, [&widget] { widget->placeAttachedWidgets(); });
}

void Client::draw(DrawPoolType type)
{
    const bool online = m_session->isOnline();
    // The interface is rendered before the online check because it must also appear without a
    // game, for instance at login.
    if (type == DrawPoolType::ForegroundUI) {
        g_app.getUserInterface().render(type);
        if (!online)
            dropMapWidget();
        return;
    }
    if (!online) {
        dropMapWidget();
        return;
    }

    MapWidgetPtr widget = liveMapWidget();
    // Only the map pool looks the widget up. The light and foreground-map pools return without
    // drawing until it has been stored, and a failed search is repeated at the next map draw.
    if (!widget && type == DrawPoolType::Map) {
        widget = m_world->findMapWidget(kMapWidgetId);
        setMapWidget(widget);
    }
    if (!widget)
        return;

    switch (type) {
    case DrawPoolType::ForegroundMap:
        // Queued events run before the widget records, so that their effects can show in this same
        // frame. This one case also fills the creature-information pool, which therefore has no
        // case of its own.
        g_foregroundMapDispatcher.poll();
        widget->draw(DrawPoolType::CreatureInformation);
        widget->draw(DrawPoolType::ForegroundMap);
        break;
    case DrawPoolType::Map:
    case DrawPoolType::Light: widget->draw(type); break;
    default: break;
    }
}

bool Client::canDraw(DrawPoolType type) const
{
    switch (type) {
    case DrawPoolType::Map: return m_session->isOnline();
    case DrawPoolType::CreatureInformation:
    case DrawPoolType::ForegroundMap: {
        // Only a map widget records them. Without one the frame has no
        // foreground-map task, and the logic thread drains the dispatcher
        // that task would have: the map's texts wait there.
        const MapWidgetPtr widget = getMapWidget();
        return m_session->isOnline() && widget && !widget->isDestroyed() && canRepaint(type);
    }
    case DrawPoolType::Light: {
        if (!m_session->isOnline())
            return false;
        const MapWidgetPtr widget = getMapWidget();
        // Light needs both conditions: lights switched on in the widget and a scene that is lit.
        // Unlike the foreground map, it does not ask the pool whether a repaint is due.
        return widget && widget->isDrawingLights() && widget->isLightLit();
    }
    case DrawPoolType::ForegroundUI:
        // A dragged widget follows the mouse: the interface is drawn anew
        // whatever its refresh delay says.
        if (g_app.getUserInterface().isDragging())
            g_drawPool.repaint(type);
        return canRepaint(type);
    case DrawPoolType::None: break;
    }
    return false;
}

bool Client::usesSpriteStreamPerThread() const
{
    // Version 1281 without feature 100 gives true; version 1280, or 1281 with the feature, gives
    // false.
    return m_session->getProtocolVersion() > kLastSpriteFileVersion && !m_session->getFeature(kSpriteFileFeature);
}

bool Client::forcesAsyncTextureLoading() const
{
    return usesSpriteStreamPerThread();
}

void Client::onLoadingAsyncTextureChanged()
{
    if (m_assets->hasSpriteFile())
        m_assets->reopenSpriteFiles();
}

void Client::doMapScreenshot(std::string file)
{
    if (!getMapWidget())
        return;
    if (file.empty())
        file = "screenshot_map.png";
    const DrawPool* pool = g_drawPool.get(DrawPoolType::Map);
    // A screenshot is read from the map pool's own framebuffer, so without one the request is
    // silently ignored.
    if (!pool || !pool->getOwnFrameBuffer())
        return;
    const auto spriteSize = static_cast<uint16_t>(g_gameConfig.getSpriteSize());
    // A sprite size of 32 passes 96 for both values. The product is computed as int, hence the
    // casts back.
    pool->getOwnFrameBuffer()->doScreenshot(std::move(file), static_cast<uint16_t>(3 * spriteSize), static_cast<uint16_t>(3 * spriteSize));
}

float Client::getEffectAlpha(uint8_t kind) const
{
    switch (kind) {
    case 2: return getOtherPlayerSpellEffectAlpha();
    case 3: return getCreatureSpellEffectAlpha();
    case 4: return getBossAreaCreatureEffectAlpha();
    // Kinds 0, 1 and 5 all end here. The general alpha of the overload without a parameter is not
    // mixed in.
    default: return getOwnSpellEffectAlpha();
    }
}
