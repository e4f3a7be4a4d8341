#pragma once

#include "soundtest.h"

#include <framework/core/clock.h>
#include <framework/core/threadpool.h>
#include <framework/sound/soundmanager.h>
#include <framework/sound/soundworld.h>

#include <optional>
#include <unordered_map>
#include <vector>

// The game as sound sees it, set by hand.
class FakeSoundWorld : public SoundWorld
{
public:
    uint16_t getProtocolVersion() const override { return protocolVersion; }
    uint16_t getClientVersion() const override { return clientVersion; }
    std::optional<Position> getLocalPlayerPosition() const override { return playerPosition; }
    std::vector<uint32_t> getItemIdsAt(const Position& position) const override
    {
        ++tileReads;
        const auto tile = tiles.find(position);
        return tile != tiles.end() ? tile->second : std::vector<uint32_t>();
    }

    uint16_t protocolVersion = 0;
    uint16_t clientVersion = 0;
    std::optional<Position> playerPosition;
    // The item type ids of each tile, in stack order.
    std::unordered_map<Position, std::vector<uint32_t>> tiles;
    mutable size_t tileReads = 0;
};

// A sound manager of the test's own on OpenAL's null output, its update
// step driven by a hand-set application clock.
class SoundManagerTest : public SoundFilesTest
{
protected:
    SoundManagerTest()
    {
        g_clock.setCurrentMicros(m_now * 1000);
        m_sounds.setWorld(&m_world);
    }
    ~SoundManagerTest() override { m_sounds.terminate(); }

    // The update step after the throttle's interval, and the loads before it.
    void pollAfterInterval()
    {
        g_threadPool.wait();
        m_now += SoundManager::kPollInterval;
        g_clock.setCurrentMicros(m_now * 1000);
        m_sounds.poll();
    }

    // A mono tone at 44,100 Hz: up to 1.1 s decodes to a cacheable size.
    std::string writeSeconds(std::string_view name, double seconds, double frequency = 440.0)
    {
        return writeTone(name, {.frames = framesOf(seconds, 44100), .frequency = frequency});
    }

    int64_t m_now = 1'000'000;
    FakeSoundWorld m_world;
    SoundManager m_sounds;
};
