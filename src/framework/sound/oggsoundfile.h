#pragma once

#include "soundfile.h"

#include <memory>

struct OggVorbis_File;

// Ogg Vorbis, decoded by vorbisfile while it reads the program's own file
// stream (in memory, cached by the loader). Samples are 16-bit signed,
// little-endian.
class OggSoundFile : public SoundFile
{
public:
    explicit OggSoundFile(FileStreamPtr file);
    ~OggSoundFile() override;

    // Opens the decoder on the stream and reads the layout; false, with
    // "ogg file not supported" logged, when the stream is not Vorbis the
    // decoder can play or its decoded length does not fit 32 bits.
    bool prepareOgg();

    int32_t read(void* buffer, int32_t bufferSize) override;
    void reset() override;

private:
    std::unique_ptr<OggVorbis_File> m_vorbisFile;
    bool m_open = false;
};
