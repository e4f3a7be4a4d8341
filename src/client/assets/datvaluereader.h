#pragma once

#include <framework/core/littleendian.h>
#include <framework/resources/filestream.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Reads the values of a dat file from a stream: straight from the stream's
// bytes where it holds the file in memory, since a load reads millions of
// small values and a call for each would cost more than the value. A read
// that does not fit in the bytes left is handed to the stream at the same
// position, which fails it with its own error; a stream that works on the
// file reads every value itself. The stream's position follows the reads
// when the reader goes.
//
// NOTE: while a reader lives, the stream is read through it alone: the
// reader keeps a position of its own.
class DatValueReader
{
public:
    explicit DatValueReader(FileStream& stream);
    DatValueReader(const DatValueReader&) = delete;
    DatValueReader& operator=(const DatValueReader&) = delete;
    ~DatValueReader();

    uint8_t getU8()
    {
        if (fits(1)) [[likely]]
            return m_bytes[m_position++];
        return byStream(&FileStream::getU8);
    }
    uint16_t getU16()
    {
        if (fits(2)) [[likely]]
            return take<uint16_t>();
        return byStream(&FileStream::getU16);
    }
    uint32_t getU32()
    {
        if (fits(4)) [[likely]]
            return take<uint32_t>();
        return byStream(&FileStream::getU32);
    }
    std::string getString();
    // For a function that reads many single bytes with the position in a
    // register: the bytes in memory (none for a stream that works on the
    // file) and the position, which it hands back before any other read.
    std::span<const uint8_t> bytes() const { return m_bytes; }
    size_t position() const { return m_position; }
    void setPosition(size_t position) { m_position = position; }
    // `count` values of 32 bits, or of 16 bits widened, in one copy where
    // they fit.
    void getU32s(uint32_t* values, size_t count);
    void getU16s(uint32_t* values, size_t count);

private:
    bool fits(size_t bytes) const { return m_bytes.size() - m_position >= bytes; }
    // A little-endian value at the position, which moves past it.
    template<typename T>
    T take()
    {
        const T value = loadLittleEndian<T>(m_bytes.data() + m_position);
        m_position += sizeof(T);
        return value;
    }
    // The stream reads from where this reader is: for a stream in memory
    // that is past the end, so it throws.
    template<typename T>
    [[gnu::noinline]] T byStream(T (FileStream::*read)())
    {
        if (m_bytes.empty())
            return (m_stream.*read)();
        m_stream.seek(static_cast<uint32_t>(m_position));
        T value = (m_stream.*read)();
        m_position = m_stream.tell();
        return value;
    }

    FileStream& m_stream;
    // Empty for a stream that works on the file.
    const std::span<const uint8_t> m_bytes;
    size_t m_position = 0;
};
