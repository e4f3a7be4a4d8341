#pragma once

// One OpenAL source: a sound being played with its gain, pitch, looping,
// position, fade and reverb send. A plain source plays a whole-file buffer
// from the cache; StreamSoundSource streams a file of any length.
//
// Positions and velocities are points of the map plane, given to OpenAL as
// (x, y, 0). Everything here runs on the logic thread with the sound
// manager's context current.

#include "declarations.h"

#include <framework/core/point.h>
#include <framework/lua/luaobject.h>

#include <cstdint>
#include <string>
#include <string_view>

class SoundSource : public LuaObject
{
public:
    enum FadeState : int32_t { FadeNone = 0, FadeIn = 1, FadeOut = 2 };
    // What the debug snapshot tells apart.
    enum SourceType : uint8_t { PlainSource = 0, StreamingSource = 1, CombinedSource = 2 };

    static constexpr float kReferenceDistance = 128.0f;

    SoundSource();
    ~SoundSource() override;

    // A plain source without a buffer, as scripts make one.
    static SoundSourcePtr create();

    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    virtual void play();
    // A plain source lets go of its buffer: played again, it is silent.
    virtual void stop();
    // True unless OpenAL reports the source stopped: initial and paused
    // count as playing.
    virtual bool isSourcePlaying();
    virtual bool isPlaying();
    virtual void setLooping(bool looping);
    virtual void setRelative(bool relative);
    virtual void setReferenceDistance(float distance);
    virtual void setGain(float gain);
    virtual void setPitch(float pitch);
    virtual void setPosition(const Point& position);
    virtual void setVelocity(const Point& velocity);
    virtual void setRolloff(float rolloff);
    // Seconds; a fade started during another one continues from the gain
    // the running one has reached.
    virtual void setFading(FadeState state, float fadeTime);
    // Routes auxiliary send 0 to the effect's slot; a null effect removes it.
    virtual void setEffect(const SoundEffectPtr& effect);
    virtual void removeEffect();
    // The fade step, run by the sound manager's update.
    virtual void update();

    void setName(std::string_view name) { m_name = name; }
    std::string getName() const { return m_name; }
    // Attaches a cached whole-file buffer.
    void setBuffer(const SoundBufferPtr& buffer);

    // The channel that started the source; 0 when none did.
    int32_t getChannel() const { return m_channel; }
    void setChannel(int32_t channel) { m_channel = channel; }

    float getGain() const { return m_gain; }
    float getPitch() const { return m_pitch; }
    bool isLooping() const { return m_looping; }
    bool isRelative() const { return m_relative; }
    SourceType getSourceType() const { return m_sourceType; }
    FadeState getFadeState() const { return m_fadeState; }
    const Point& getPosition() const { return m_position; }
    const Point& getVelocity() const { return m_velocity; }
    uint32_t getSourceId() const { return m_sourceId; }

protected:
    // Whether the OpenAL source exists in the context in use: not when no
    // context was current at construction, nor after the device was switched.
    bool isLive() const;
    // The stop of a plain source, which the destructor runs whatever the
    // class: the source stopped and its buffer detached.
    void stopSource();
    // The fade step alone.
    void updateFade();

    float m_fadeStartTime = 0;
    float m_fadeTime = 0;
    float m_fadeGain = 0;
    float m_gain = 1.0f;
    float m_pitch = 1.0f;
    uint32_t m_effectSlot = 0;
    FadeState m_fadeState = FadeNone;
    uint32_t m_sourceId = 0;
    uint64_t m_context = 0;
    int32_t m_channel = 0;
    bool m_looping = false;
    bool m_relative = false;
    SourceType m_sourceType = PlainSource;
    Point m_position;
    Point m_velocity;
    std::string m_name;
    SoundBufferPtr m_buffer;
};
