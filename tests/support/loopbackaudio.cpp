/*
 * Opens an OpenAL Soft loopback device, makes a context on it current, and mixes frames into
 * floats on request. Construction either completes or leaves both handles null, which the
 * destructor and render() test for.
 */
#include "loopbackaudio.h"

#include <framework/sound/alcontext.h>

// The loopback functions are linked, not fetched by name.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

LoopbackAudio::LoopbackAudio(int rate, bool floatSamples) : m_rate(rate), m_float(floatSamples)
{
    m_device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!m_device)
        return;
    // Pairs of a key and its value, ended by the 0.
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT,
        ALC_STEREO_SOFT,
        ALC_FORMAT_TYPE_SOFT,
        floatSamples ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
        ALC_FREQUENCY,
        rate,
        ALC_HRTF_SOFT,
        ALC_FALSE,
        0,
    };
    m_context = alcCreateContext(m_device, attributes);
    if (!m_context || alcMakeContextCurrent(m_context) == ALC_FALSE) {
        if (m_context)
            alcDestroyContext(m_context);
        m_context = nullptr;
        alcCloseDevice(m_device);
        m_device = nullptr;
        return;
    }
    alcontext::begin();
}

LoopbackAudio::~LoopbackAudio()
{
    if (!m_context)
        return;
    alcontext::end();
    // A context must not be current when it is destroyed, and a device can be closed only once its
    // contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

std::vector<float> LoopbackAudio::render(int frames)
{
    // Without a device the result is silence of the full length: 100 frames give 200 zeros.
    std::vector<float> samples(static_cast<size_t>(frames > 0 ? frames : 0) * kChannels);
    if (!m_device || frames <= 0)
        return samples;
    if (m_float) {
        alcRenderSamplesSOFT(m_device, samples.data(), frames);
        return samples;
    }
    std::vector<int16_t> shorts(samples.size());
    alcRenderSamplesSOFT(m_device, shorts.data(), frames);
    // Dividing by 32768 maps -32768 to -1.0 and 32767 to just below 1.0.
    for (size_t i = 0; i < shorts.size(); ++i)
        samples[i] = static_cast<float>(shorts[i]) / 32768.0f;
    return samples;
}
