#pragma once

#include "declarations.h"

#include <framework/resources/declarations.h>

#include <cstdint>
#include <memory>
#include <string>

// An open, decodable sound file: its channel count, sample rate, sample width
// and decoded length, and its PCM on request. Sound files are outside input
// (packages, downloads): whatever their bytes, loading gives an exception,
// the null result or a file whose reads stay inside the caller's buffer.
//
// NOTE: a file may be opened on a thread-pool worker, but afterwards it is
// read on the logic thread only.
class SoundFile : public std::enable_shared_from_this<SoundFile>
{
public:
    // OpenAL's name for a format it cannot play.
    static constexpr int kUndeterminedFormat = 0x1030;

    virtual ~SoundFile();

    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Recognises the format by the file's first four bytes. Throws
    // stdext::exception when the file cannot be opened or its format is
    // unknown; null, with the reason logged, when it is Ogg but cannot be
    // decoded.
    static SoundFilePtr loadSoundFile(const std::string& filename);

    // Decoded PCM, whole sample frames only: answers the bytes delivered,
    // fewer than asked at the end of the file, 0 for a size of 0 or less.
    virtual int32_t read(void* buffer, int32_t bufferSize) = 0;
    // Back to the first sample.
    virtual void reset() = 0;

    // The OpenAL format of the samples, kUndeterminedFormat for any layout
    // OpenAL has no format for.
    int getSampleFormat() const;
    // The stream's file name; empty when there is no stream.
    std::string getName() const;

    int32_t getChannels() const { return m_channels; }
    int32_t getRate() const { return m_rate; }
    int32_t getBitsPerSample() const { return m_bitsPerSample; }
    // Decoded length in bytes.
    int32_t getSize() const { return m_size; }

protected:
    explicit SoundFile(FileStreamPtr file);

    FileStreamPtr m_file;
    int32_t m_channels = 0;
    int32_t m_rate = 0;
    int32_t m_bitsPerSample = 0;
    int32_t m_size = 0;
};
