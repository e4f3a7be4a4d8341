#pragma once

#include <framework/graphics/drawpool/drawpooltype.h>

#include <string>

// How the application asks the game client, every frame, what to prepare
// and what to record into each draw pool, and how it reaches a few client
// decisions (sprite file streams, asynchronous texture loading, the map
// screenshot). The client implements it and hands it over in the
// GraphicalApplicationContext.
//
// These bodies are a program without a game: nothing to prepare, no map
// pools, and the interface pool recorded whenever it may be repainted.
//
// Threads: prepareRecording, preload and canDraw run on the logic thread;
// draw on the logic thread for the map pool and on recording tasks for the
// others, at the same time; the rest where their callers run.
class ApplicationDrawEvents
{
public:
    virtual ~ApplicationDrawEvents() = default;

    // First in every frame that records a pool, before any recording task
    // starts: the writes that the recordings must not make themselves.
    virtual void prepareRecording() {}
    // Before the map pools of a frame are recorded (the interface's task may
    // already run).
    virtual void preload() {}
    virtual void draw(DrawPoolType type) { (void)type; }
    virtual bool canDraw(DrawPoolType type) const;
    virtual bool usesSpriteStreamPerThread() const { return false; }
    virtual bool forcesAsyncTextureLoading() const { return false; }
    virtual void onLoadingAsyncTextureChanged() {}
    virtual void doMapScreenshot(std::string file) { (void)file; }
};
