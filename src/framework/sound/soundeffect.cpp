/*
 * Makes one effect object and one auxiliary slot in the constructor, fills the effect from a named
 * preset and deletes both in the destructor. The constructor records alcontext::current(), and
 * setPreset and the destructor go on to OpenAL only while that value is still the current one.
 * m_hasFunctions guards the same calls against entry points that were not loaded. When the pair
 * cannot be made both ids stay 0, which leaves the destructor nothing to delete.
 */
#include "soundeffect.h"

#include "alcontext.h"
#include "alerror.h"
#include "efxfunctions.h"
#include "reverbpresets.h"

#include <framework/core/logger.h>

#include <cstdio>

#include <AL/alc.h>

namespace {

void loadEaxReverb(const EfxFunctions& efx, ALuint effect, const ReverbPreset& preset)
{
    // The type comes first because it decides which parameters the effect accepts; a new effect
    // object has the null type and takes none of those below.
    efx.alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    efx.alEffectf(effect, AL_EAXREVERB_DENSITY, preset.density);
    efx.alEffectf(effect, AL_EAXREVERB_DIFFUSION, preset.diffusion);
    efx.alEffectf(effect, AL_EAXREVERB_GAIN, preset.gain);
    efx.alEffectf(effect, AL_EAXREVERB_GAINHF, preset.gainHF);
    efx.alEffectf(effect, AL_EAXREVERB_GAINLF, preset.gainLF);
    efx.alEffectf(effect, AL_EAXREVERB_DECAY_TIME, preset.decayTime);
    efx.alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, preset.decayHFRatio);
    efx.alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, preset.decayLFRatio);
    efx.alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, preset.reflectionsGain);
    efx.alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, preset.reflectionsDelay);
    // The two pans are vectors of three floats, hence the pointer form of the call here and for
    // the late reverb.
    efx.alEffectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, preset.reflectionsPan.data());
    efx.alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, preset.lateReverbGain);
    efx.alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, preset.lateReverbDelay);
    efx.alEffectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, preset.lateReverbPan.data());
    efx.alEffectf(effect, AL_EAXREVERB_ECHO_TIME, preset.echoTime);
    efx.alEffectf(effect, AL_EAXREVERB_ECHO_DEPTH, preset.echoDepth);
    efx.alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, preset.modulationTime);
    efx.alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, preset.modulationDepth);
    efx.alEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, preset.airAbsorptionGainHF);
    efx.alEffectf(effect, AL_EAXREVERB_HFREFERENCE, preset.hfReference);
    efx.alEffectf(effect, AL_EAXREVERB_LFREFERENCE, preset.lfReference);
    efx.alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, preset.roomRolloffFactor);
    efx.alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, preset.decayHFLimit);
}

// The standard reverb has no low-frequency, pan, echo or modulation
// parameters; the preset's values of those are left out.
void loadStandardReverb(const EfxFunctions& efx, ALuint effect, const ReverbPreset& preset)
{
    // The type has to match the AL_REVERB_ names below, since some of their numbers mean something
    // else under the EAX type: 5 is the decay time here and the low-frequency gain there.
    efx.alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    efx.alEffectf(effect, AL_REVERB_DENSITY, preset.density);
    efx.alEffectf(effect, AL_REVERB_DIFFUSION, preset.diffusion);
    efx.alEffectf(effect, AL_REVERB_GAIN, preset.gain);
    efx.alEffectf(effect, AL_REVERB_GAINHF, preset.gainHF);
    efx.alEffectf(effect, AL_REVERB_DECAY_TIME, preset.decayTime);
    efx.alEffectf(effect, AL_REVERB_DECAY_HFRATIO, preset.decayHFRatio);
    efx.alEffectf(effect, AL_REVERB_REFLECTIONS_GAIN, preset.reflectionsGain);
    efx.alEffectf(effect, AL_REVERB_REFLECTIONS_DELAY, preset.reflectionsDelay);
    efx.alEffectf(effect, AL_REVERB_LATE_REVERB_GAIN, preset.lateReverbGain);
    efx.alEffectf(effect, AL_REVERB_LATE_REVERB_DELAY, preset.lateReverbDelay);
    efx.alEffectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, preset.airAbsorptionGainHF);
    efx.alEffectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, preset.roomRolloffFactor);
    efx.alEffecti(effect, AL_REVERB_DECAY_HFLIMIT, preset.decayHFLimit);
}

}

// Works in stages that may each end early with the ids still 0: the extension is present, its
// functions are loaded, a context is current, the pair is generated.
SoundEffect::SoundEffect(ALCdevice* device) : m_device(device), m_context(alcontext::current())
{
    const EfxFunctions& efx = fetchEfxFunctions();
    if (alcIsExtensionPresent(m_device, "ALC_EXT_EFX") == ALC_FALSE) {
        g_logger.error("unable to locate OpenAl EFX extension");
        return;
    }
    // A missing alGenEffects is logged as a failed load; the two conditions after it end the
    // constructor without a message.
    if (!efx.alGenEffects) {
        g_logger.error("unable to load OpenAl EFX extension");
        return;
    }
    m_hasFunctions = efx.hasEffectFunctions();
    if (!m_hasFunctions || m_context == 0)
        return;

    // Clears an error left by earlier calls, so that the check below sees only the two
    // generations. One check covers both, because OpenAL keeps the first error until it is read.
    alGetError();
    ALuint effect = 0, slot = 0;
    efx.alGenEffects(1, &effect);
    efx.alGenAuxiliaryEffectSlots(1, &slot);
    if (alGetError() != AL_NO_ERROR) {
        g_logger.error("Failed to generate effects or slots");
        // What was made of the pair goes with the failure.
        if (effect != 0)
            efx.alDeleteEffects(1, &effect);
        if (slot != 0)
            efx.alDeleteAuxiliaryEffectSlots(1, &slot);
        // Drops an error the deletions may have raised, so that the next caller to check does not
        // take it for its own.
        alGetError();
        return;
    }
    // The members are set only once both objects exist, so the ids are either a complete pair or
    // both 0.
    m_effectId = effect;
    m_slotId = slot;
}

SoundEffect::~SoundEffect()
{
    // In a later context the same numbers may name other objects, so deleting them there could
    // remove an effect or slot that is in use.
    if (!m_hasFunctions || m_context != alcontext::current())
        return;
    const EfxFunctions& efx = efxFunctions();
    alGetError();
    // The effect may go before the slot it was loaded into, because a slot keeps its own copy of
    // the parameters. The error is read after each deletion so that each message names the right
    // object.
    if (m_effectId != 0) {
        const ALuint effect = m_effectId;
        efx.alDeleteEffects(1, &effect);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR)
            g_logger.error("error while deleting sound effect: {}", alErrorText(error));
    }
    if (m_slotId != 0) {
        const ALuint slot = m_slotId;
        efx.alDeleteAuxiliaryEffectSlots(1, &slot);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR)
            g_logger.error("error while deleting sound aux effect slot: {}", alErrorText(error));
    }
}

void SoundEffect::setPreset(const std::string& name)
{
    // The lookup comes before the guard, so an unknown name is logged even where no effect can be
    // made.
    const auto preset = g_reverbPresets.find(name);
    if (preset == g_reverbPresets.end()) {
        g_logger.error("Failed to find preset: {}", name);
        return;
    }
    if (!m_hasFunctions || m_context != alcontext::current())
        return;

    const EfxFunctions& efx = efxFunctions();
    // alGetEnumValue answers 0 for a name the library does not know, which selects the standard
    // reverb.
    if (alGetEnumValue("AL_EFFECT_EAXREVERB") != 0) {
        std::fputs("Using EAX Reverb!\n", stdout);
        loadEaxReverb(efx, m_effectId, preset->second);
    } else {
        std::fputs("Using Standard Reverb!\n", stdout);
        loadStandardReverb(efx, m_effectId, preset->second);
    }
    std::fflush(stdout);
    // Attaching copies the effect's parameters into the slot. It therefore has to follow the
    // loading and be repeated for each preset, as a change to the effect object alone is not
    // heard.
    efx.alAuxiliaryEffectSloti(m_slotId, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(m_effectId));
}
