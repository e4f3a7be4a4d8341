#include "oggsoundfile.h"

#include "oggstreamcallbacks.h"

#include <framework/core/logger.h>

#include <limits>
#include <utility>

#include <vorbis/vorbisfile.h>

namespace {

constexpr int kBytesPerSample = 2;

const ov_callbacks kStreamCallbacks = {oggstream::read, oggstream::seek, oggstream::close, oggstream::tell};

}

OggSoundFile::OggSoundFile(FileStreamPtr file) : SoundFile(std::move(file)), m_vorbisFile(std::make_unique<OggVorbis_File>()) {}

OggSoundFile::~OggSoundFile()
{
    // Clearing closes the stream through the close callback.
    if (m_open)
        ov_clear(m_vorbisFile.get());
}

bool OggSoundFile::prepareOgg()
{
    // A failed open leaves the decoder cleared, without closing the stream.
    m_open = ov_open_callbacks(m_file.get(), m_vorbisFile.get(), nullptr, 0, kStreamCallbacks) == 0;
    const vorbis_info* info = m_open ? ov_info(m_vorbisFile.get(), -1) : nullptr;
    const ogg_int64_t samples = info ? ov_pcm_total(m_vorbisFile.get(), -1) : -1;
    const int64_t frameBytes = info ? int64_t{kBytesPerSample} * info->channels : 0;
    // The decoded length is 32 bits wide; a negative total is the decoder's error.
    if (samples < 0 || frameBytes <= 0 || samples > std::numeric_limits<int32_t>::max() / frameBytes ||
        info->rate > std::numeric_limits<int32_t>::max()) {
        g_logger.error("ogg file not supported: {}", getName());
        return false;
    }
    m_channels = info->channels;
    m_rate = static_cast<int32_t>(info->rate);
    m_bitsPerSample = kBytesPerSample * 8;
    m_size = static_cast<int32_t>(samples * frameBytes);
    return true;
}

int32_t OggSoundFile::read(void* buffer, int32_t bufferSize)
{
    if (bufferSize <= 0 || !m_open)
        return 0;
    // The decoder refuses a rest smaller than one frame, so only whole
    // frames are asked for.
    const int32_t frameBytes = kBytesPerSample * m_channels;
    const int32_t wanted = bufferSize - bufferSize % frameBytes;
    auto* out = static_cast<char*>(buffer);
    int32_t total = 0;
    while (total < wanted) {
        int section = 0;
        const long result = ov_read(m_vorbisFile.get(), out + total, wanted - total, 0, kBytesPerSample, 1, &section);
        if (result == 0)
            break;
        // A hole is a gap in the data: the next read goes on after it.
        if (result == OV_HOLE)
            continue;
        if (result < 0) {
            g_logger.error("unable to decode '{}': error {}", getName(), result);
            break;
        }
        // A chained stream may change its layout; those samples would not
        // be frames of this file's format.
        const vorbis_info* info = ov_info(m_vorbisFile.get(), section);
        if (!info || info->channels != m_channels) {
            g_logger.error("unable to decode '{}': its channel layout changes", getName());
            break;
        }
        total += static_cast<int32_t>(result);
    }
    return total;
}

void OggSoundFile::reset()
{
    if (m_open)
        ov_pcm_seek(m_vorbisFile.get(), 0);
}
