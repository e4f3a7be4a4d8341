#pragma once

#include <cstdint>
#include <vector>

// OpenAL's device and context handles (ALCdevice, ALCcontext).
struct ALCdevice_struct;
struct ALCcontext_struct;

// A real OpenAL Soft device that renders only when asked: the loopback
// device, its context current while the fixture lives. What it mixes is
// deterministic, and nothing reaches a sound card. Output is interleaved
// stereo.
class LoopbackAudio
{
public:
    static constexpr int kChannels = 2;

    // 16-bit samples at 44,100 Hz.
    LoopbackAudio() : LoopbackAudio(44100, false) {}
    // Float samples (no dithering, so a stereo source with direct channels
    // at the device's rate renders its samples exactly) or 16-bit ones.
    LoopbackAudio(int rate, bool floatSamples);
    ~LoopbackAudio();

    LoopbackAudio(const LoopbackAudio&) = delete;
    LoopbackAudio& operator=(const LoopbackAudio&) = delete;

    bool isOpen() const { return m_context != nullptr; }
    ALCdevice_struct* device() const { return m_device; }
    int rate() const { return m_rate; }

    // Mixes the next frames, each sample as a float in [-1, 1].
    std::vector<float> render(int frames);
    // Mixes and drops the frames, as time passing on a device would.
    void advance(int frames) { (void)render(frames); }

private:
    ALCdevice_struct* m_device = nullptr;
    ALCcontext_struct* m_context = nullptr;
    int m_rate;
    bool m_float;
};
