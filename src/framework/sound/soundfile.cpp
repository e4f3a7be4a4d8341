/*
 * Turns a file name into a decoder that is ready to be read, and maps its sample layout to an
 * OpenAL format. loadSoundFile caches the stream, checks its first bytes and hands it to an
 * OggSoundFile, the one decoder it makes.
 */
#include "soundfile.h"

#include "oggsoundfile.h"

#include <framework/core/exception.h>
#include <framework/resources/filestream.h>
#include <framework/resources/resourcemanager.h>

#include <cstring>
#include <utility>

#include <AL/al.h>

SoundFile::SoundFile(FileStreamPtr file) : m_file(std::move(file)) {}

SoundFile::~SoundFile() = default;

SoundFilePtr SoundFile::loadSoundFile(const std::string& filename)
{
    const FileStreamPtr file = g_resources.openFile(filename);
    if (!file)
        throw stdext::exception("unable to open {}", filename);
    file->cache();

    // A file shorter than the magic keeps zeros, which no format starts with.
    char magic[4] = {};
    file->read(magic, sizeof(magic), 1);
    // The decoder reads from the same stream, so it has to be back at the start or the decoder
    // would miss the magic.
    file->seek(0);
    if (std::memcmp(magic, "OggS", sizeof(magic)) != 0)
        throw stdext::exception("unknown sound file format {}", filename);

    auto ogg = std::make_shared<OggSoundFile>(file);
    if (!ogg->prepareOgg())
        return nullptr;
    return ogg;
}

int SoundFile::getSampleFormat() const
{
    // Two channels of 16 bits give AL_FORMAT_STEREO16; six channels of 16 bits match no case and
    // fall through to the end, as do the initial zeros.
    if (m_channels == 1 && m_bitsPerSample == 8)
        return AL_FORMAT_MONO8;
    if (m_channels == 1 && m_bitsPerSample == 16)
        return AL_FORMAT_MONO16;
    if (m_channels == 2 && m_bitsPerSample == 8)
        return AL_FORMAT_STEREO8;
    if (m_channels == 2 && m_bitsPerSample == 16)
        return AL_FORMAT_STEREO16;
    return kUndeterminedFormat;
}

std::string SoundFile::getName() const
{
    return m_file ? m_file->name() : std::string();
}
