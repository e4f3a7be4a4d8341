#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

// The parameter set of an EAX reverb effect, in the field order of OpenAL's
// EFX reverb properties, so that the published presets initialise it as they
// are written.
struct ReverbPreset
{
    float density;
    float diffusion;
    float gain;
    float gainHF;
    float gainLF;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    float reflectionsGain;
    float reflectionsDelay;
    std::array<float, 3> reflectionsPan;
    float lateReverbGain;
    float lateReverbDelay;
    std::array<float, 3> lateReverbPan;
    float echoTime;
    float echoDepth;
    float modulationTime;
    float modulationDepth;
    float airAbsorptionGainHF;
    float hfReference;
    float lfReference;
    float roomRolloffFactor;
    int32_t decayHFLimit;
};

// Preset name (exact, case-sensitive) to its parameters; scripts choose a
// sound effect's reverb by these names.
using ReverbPresetTable = std::unordered_map<std::string_view, ReverbPreset>;

ReverbPresetTable makeReverbPresets();

extern const ReverbPresetTable g_reverbPresets;
