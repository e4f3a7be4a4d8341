#pragma once

// A numbered lane of sound with its own gain and switch. It plays one sound
// at a time, and cycles a queue of sounds in a shuffled order, over and
// over, like a playlist: each entry moves to the back as it starts.

#include "declarations.h"

#include <framework/lua/luaobject.h>

#include <cstdint>
#include <deque>
#include <string>

class SoundChannel : public LuaObject
{
public:
    SoundChannel(int32_t id, SoundManager& manager);

    // Null while the manager has no device or audio is off, and on a
    // disabled channel. The sound playing before is stopped.
    SoundSourcePtr play(const std::string& file, float fadeTime = 0, float gain = 1.0f, float pitch = 1.0f);
    // Empties the queue and stops every sound of the channel; with a fade
    // time, the current one fades out instead.
    void stop(float fadeTime = 0);
    // Adds the file to the queue and shuffles the whole queue anew.
    void enqueue(const std::string& file, float fadeTime = 0, float gain = 1.0f, float pitch = 1.0f);
    // Starts the next entry once the current sound has ended.
    void update();

    void setEnabled(bool enabled);
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }
    bool isEnabled() const { return m_enabled; }
    int32_t getId() const { return m_id; }
    // The playing sound takes the new gain as it stands, without the gain of
    // its queue entry.
    void setGain(float gain);
    float getGain() const { return m_gain; }

    const SoundSourcePtr& getCurrentSource() const { return m_currentSource; }
    size_t getQueueSize() const { return m_queue.size(); }

private:
    struct QueueEntry
    {
        std::string file;
        float fadeTime;
        float gain;
        float pitch;
    };

    // Whether the manager could start a sound of this channel now.
    bool canPlay() const;

    SoundManager& m_manager;
    std::deque<QueueEntry> m_queue;
    SoundSourcePtr m_currentSource;
    bool m_enabled = true;
    int32_t m_id;
    float m_gain = 1.0f;
};
