#pragma once

#include <cstdint>
#include <string>

// Ogg Vorbis files made in memory with libvorbisenc, so that the sound tests
// need no binary fixtures: a sine tone of a given layout and length.
struct OggTone
{
    int channels = 1;
    int rate = 44100;
    // Sample frames; the decoder gives exactly these back.
    int64_t frames = 4410;
    double frequency = 440.0;
    float amplitude = 0.5f;
    // Below 1, the file is cut after that share of its bytes, as a download
    // that broke off would be.
    double keptFraction = 1.0;
};

std::string encodeOggTone(const OggTone& tone);

// Frames of a length in seconds at a rate.
int64_t framesOf(double seconds, int rate);
