/*
 * Walks a PNG held in memory one chunk at a time, along a single offset that starts behind the
 * eight signature bytes. next() relies on those bytes being there, so hasSignature() has to
 * succeed first; it does not move the offset. Lengths are checked before the bytes they cover are
 * read, and the offset moves on only once the CRC matches.
 */
#include "pngchunkreader.h"

#include "pngerror.h"
#include "pngformat.h"

#include <algorithm>

namespace {

// PNG limits a chunk's length to 2^31 - 1.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

bool isLetter(uint8_t byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool isValidType(uint32_t type)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (!isLetter(static_cast<uint8_t>(type >> shift)))
            return false;
    return true;
}

}

bool PngChunkReader::hasSignature() const
{
    return m_file.size() >= Png::kSignature.size() && std::equal(Png::kSignature.begin(), Png::kSignature.end(), m_file.begin());
}

std::optional<PngChunk> PngChunkReader::next()
{
    const size_t start = m_offset;
    const size_t remaining = m_file.size() - start;
    if (remaining == 0)
        return std::nullopt;
    if (remaining < Png::kChunkHeaderSize + Png::kChunkCrcSize)
        throw PngError(start, "file ends inside a chunk header");

    const uint8_t* header = m_file.data() + start;
    const uint32_t length = Png::loadU32(header);
    const uint32_t type = Png::loadU32(header + 4);
    if (!isValidType(type))
        throw PngError(start, "invalid chunk type '{}'", Png::chunkName(type));
    if (length > kMaxChunkLength)
        throw PngError(start, "chunk '{}' announces {} bytes, more than a chunk may hold", Png::chunkName(type), length);
    // The check above left room for the header and the CRC, so this subtraction cannot wrap: with
    // 20 bytes remaining, a length of up to 8 passes.
    if (length > remaining - Png::kChunkHeaderSize - Png::kChunkCrcSize)
        throw PngError(start, "chunk '{}' announces {} bytes but the file ends first", Png::chunkName(type), length);

    const std::span<const uint8_t> data = m_file.subspan(start + Png::kChunkHeaderSize, length);
    const uint32_t storedCrc = Png::loadU32(data.data() + length);
    if (storedCrc != Png::chunkCrc(type, data))
        throw PngError(start, "chunk '{}' fails its CRC check", Png::chunkName(type));

    // After a throw the offset stays put, and another call would meet the same chunk again.
    m_offset = start + Png::kChunkHeaderSize + length + Png::kChunkCrcSize;
    return PngChunk{type, data, start};
}
