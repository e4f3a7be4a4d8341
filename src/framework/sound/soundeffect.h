#pragma once

// One reverb effect of OpenAL's effects extension: an effect object with the
// parameters of a named preset, loaded into an auxiliary slot that sources
// send to (SoundSource::setEffect). The reverb is EAX's where OpenAL offers
// it, else the standard one.

#include "declarations.h"

#include <framework/lua/luaobject.h>

#include <cstdint>
#include <string>

// OpenAL's device handle (ALCdevice).
struct ALCdevice_struct;

class SoundEffect : public LuaObject
{
public:
    explicit SoundEffect(ALCdevice_struct* device);
    ~SoundEffect() override;

    SoundEffect(const SoundEffect&) = delete;
    SoundEffect& operator=(const SoundEffect&) = delete;

    // The names of the preset table, exactly: "Generic" is not "generic".
    void setPreset(const std::string& name);

    uint32_t getSlotId() const { return m_slotId; }
    uint32_t getEffectId() const { return m_effectId; }

private:
    ALCdevice_struct* m_device;
    uint32_t m_slotId = 0;
    uint32_t m_effectId = 0;
    // Without them no call may reach OpenAL.
    bool m_hasFunctions = false;
    // The context the names belong to; see alcontext.h.
    uint64_t m_context = 0;
};
