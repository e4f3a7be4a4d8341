/*
 * Serves dat reads from the stream's in-memory bytes and falls back to the stream itself when
 * there are none or too few. The position is taken over on construction and given back on
 * destruction.
 */
#include "datvaluereader.h"

#include <bit>
#include <cstring>

DatValueReader::DatValueReader(FileStream& stream) : m_stream(stream), m_bytes(stream.cachedBytes())
{
    if (!m_bytes.empty())
        m_position = stream.tell();
}

DatValueReader::~DatValueReader()
{
    // Never past the end: the position only moves over bytes that are there.
    if (!m_bytes.empty())
        m_stream.seek(static_cast<uint32_t>(m_position));
}

std::string DatValueReader::getString()
{
    if (fits(2)) {
        const size_t start = m_position;
        const uint16_t length = take<uint16_t>();
        if (length <= FileStream::kMaxStringLength && fits(length)) {
            std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_position), length);
            m_position += length;
            return text;
        }
        // Undoes the length read, so that the stream starts again at the length and not at the
        // text.
        m_position = start;
    }
    return byStream(&FileStream::getString);
}

void DatValueReader::getU32s(uint32_t* values, size_t count)
{
    if (count == 0)
        return;
    // A raw copy is right only where the host's byte order matches the file's; otherwise each
    // value goes through getU32.
    if (std::endian::native == std::endian::little && fits(count * sizeof(uint32_t))) {
        std::memcpy(values, m_bytes.data() + m_position, count * sizeof(uint32_t));
        m_position += count * sizeof(uint32_t);
        return;
    }
    for (size_t index = 0; index < count; ++index)
        values[index] = getU32();
}

void DatValueReader::getU16s(uint32_t* values, size_t count)
{
    // One bounds check covers the whole run, so the loop below can use the unchecked take.
    if (!fits(count * sizeof(uint16_t))) {
        for (size_t index = 0; index < count; ++index)
            values[index] = getU16();
        return;
    }
    for (size_t index = 0; index < count; ++index)
        values[index] = take<uint16_t>();
}
