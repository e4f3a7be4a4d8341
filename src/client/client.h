#pragma once

#include "clientservices.h"

#include <client/things/effectalphasource.h>

#include <framework/app/applicationdrawevents.h>

#include <atomic>
#include <mutex>

// The game client inside the application (g_client): its start and stop
// hooks, which the entry calls around the main loop, and the draw events
// through which the application asks it every frame what to prepare and
// what to record into each draw pool.
//
// Threads: the hooks run on the main thread. prepareRecording, preload and
// canDraw run on the logic thread; draw runs there for the map pool and, at
// the same time, on recording tasks for the light, foreground-map and
// interface pools. The map widget is therefore read, replaced and dropped
// from several threads of one frame: every path works on a copy taken under
// its lock.
class Client : public ApplicationDrawEvents, public EffectAlphaSource
{
public:
    // The id of the game map widget under the interface's root.
    static constexpr std::string_view kMapWidgetId = "gameMapPanel";
    static constexpr size_t kReservedSpriteSheets = 4000;
    // Above it, a game without feature 100 draws from sprite sheets.
    static constexpr uint16_t kLastSpriteFileVersion = 1280;

    Client();

    // The client's Lua API, its own table included; once, after the
    // framework's. The start hook runs it first.
    static void registerLuaFunctions();

    // The start hook: the client's Lua API, the game configuration, the map,
    // the session, the GL program, the sprite sheets and the thing types.
    void init();
    // The stop hook: releases all of it again.
    void terminate();

    // The widgets that show things make their writes to them.
    void prepareRecording() override;
    void preload() override;
    void draw(DrawPoolType type) override;
    bool canDraw(DrawPoolType type) const override;
    bool usesSpriteStreamPerThread() const override;
    bool forcesAsyncTextureLoading() const override;
    void onLoadingAsyncTextureChanged() override;
    void doMapScreenshot(std::string file) override;

    // The kinds of effects that take their own alpha: 2 another player's
    // spell, 3 a creature's spell, 4 a boss-area creature's; any other kind
    // is an own spell.
    float getEffectAlpha(uint8_t kind) const override;
    void setEffectAlpha(float alpha) { m_effectAlpha.store(alpha, std::memory_order_relaxed); }
    float getEffectAlpha() const override { return m_effectAlpha.load(std::memory_order_relaxed); }
    void setMissileAlpha(float alpha) { m_missileAlpha.store(alpha, std::memory_order_relaxed); }
    float getMissileAlpha() const override { return m_missileAlpha.load(std::memory_order_relaxed); }
    void setOwnSpellEffectAlpha(float alpha) { m_ownSpellEffectAlpha.store(alpha, std::memory_order_relaxed); }
    float getOwnSpellEffectAlpha() const { return m_ownSpellEffectAlpha.load(std::memory_order_relaxed); }
    void setOtherPlayerSpellEffectAlpha(float alpha) { m_otherPlayerSpellEffectAlpha.store(alpha, std::memory_order_relaxed); }
    float getOtherPlayerSpellEffectAlpha() const { return m_otherPlayerSpellEffectAlpha.load(std::memory_order_relaxed); }
    void setCreatureSpellEffectAlpha(float alpha) { m_creatureSpellEffectAlpha.store(alpha, std::memory_order_relaxed); }
    float getCreatureSpellEffectAlpha() const { return m_creatureSpellEffectAlpha.load(std::memory_order_relaxed); }
    void setBossAreaCreatureEffectAlpha(float alpha) { m_bossAreaCreatureEffectAlpha.store(alpha, std::memory_order_relaxed); }
    float getBossAreaCreatureEffectAlpha() const { return m_bossAreaCreatureEffectAlpha.load(std::memory_order_relaxed); }

    // Installed by the subsystems that provide them; null restores the
    // stand-in of no game.
    void setSession(GameSession* session);
    GameSession& getSession() const { return *m_session; }
    void setWorld(GameWorld* world);
    GameWorld& getWorld() const { return *m_world; }
    void setAssets(GameAssets* assets);
    GameAssets& getAssets() const { return *m_assets; }

    // The map widget held now, if any.
    MapWidgetPtr getMapWidget() const;

private:
    void setMapWidget(MapWidgetPtr widget);
    void dropMapWidget() { setMapWidget(nullptr); }
    // The held widget, dropped first when it was destroyed.
    MapWidgetPtr liveMapWidget();

    mutable std::mutex m_mapWidgetLock;
    MapWidgetPtr m_mapWidget;
    std::atomic<float> m_effectAlpha{1.0f};
    std::atomic<float> m_missileAlpha{1.0f};
    std::atomic<float> m_ownSpellEffectAlpha{1.0f};
    std::atomic<float> m_otherPlayerSpellEffectAlpha{1.0f};
    std::atomic<float> m_creatureSpellEffectAlpha{1.0f};
    std::atomic<float> m_bossAreaCreatureEffectAlpha{1.0f};
    GameSession* m_session;
    GameWorld* m_world;
    GameAssets* m_assets;
};

extern Client g_client;
