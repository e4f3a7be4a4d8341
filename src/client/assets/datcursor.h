#pragma once

#include "datvaluereader.h"

#include <framework/core/littleendian.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// Reads the values of a run of dat records with the position in a register.
// The reader keeps its position in memory, and every store to the type being
// filled might have changed that memory (a type has byte fields), so each
// value read through it waits for a store and a load of the position; a
// cursor that lives on the reading function's stack, whose address is never
// taken, has no such link. A value that is not whole in memory is read
// through the reader at the same position, which reads it from the file or
// fails it. The reader takes the cursor's position back when the cursor goes.
//
// NOTE: all of the cursor is inline, and its slow paths hand the reader, not
// the cursor, to out-of-line code: that keeps its members in registers.
class DatCursor
{
public:
    explicit DatCursor(DatValueReader& reader)
        : m_reader(reader), m_bytes(reader.bytes().data()), m_size(reader.bytes().size()), m_position(reader.position())
    {}
    DatCursor(const DatCursor&) = delete;
    DatCursor& operator=(const DatCursor&) = delete;
    ~DatCursor() { m_reader.setPosition(m_position); }

    // A read of the reader's own at the cursor's position, which the cursor
    // then moves past what it read, also when the read fails part way.
    template<typename Read>
    auto byReader(Read read)
    {
        m_reader.setPosition(m_position);
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Read, DatValueReader&>>) {
                read(m_reader);
                m_position = m_reader.position();
            } else {
                auto value = read(m_reader);
                m_position = m_reader.position();
                return value;
            }
        } catch (...) {
            m_position = m_reader.position();
            throw;
        }
    }

    uint8_t getU8() { return next<uint8_t>(); }
    uint16_t getU16() { return next<uint16_t>(); }
    uint32_t getU32() { return next<uint32_t>(); }
    std::string getString()
    {
        return byReader([](DatValueReader& reader) { return reader.getString(); });
    }
    // The next `count` bytes in memory, the position moving past them; null,
    // the position kept, when fewer are there.
    const uint8_t* take(size_t count)
    {
        const uint8_t* const bytes = peek(count);
        if (bytes)
            m_position += count;
        return bytes;
    }
    // The same without moving: what follows is read from them, then
    // skipped, which reads many small values with one bounds check.
    const uint8_t* peek(size_t count) const { return m_size - m_position >= count ? m_bytes + m_position : nullptr; }
    // Moves past bytes that a peek gave.
    void skip(size_t count) { m_position += count; }

private:
    template<typename T>
    T next()
    {
        if (m_size - m_position >= sizeof(T)) [[likely]] {
            const T value = loadLittleEndian<T>(m_bytes + m_position);
            m_position += sizeof(T);
            return value;
        }
        return byReader([](DatValueReader& reader) {
            if constexpr (sizeof(T) == 1)
                return reader.getU8();
            else if constexpr (sizeof(T) == 2)
                return reader.getU16();
            else
                return reader.getU32();
        });
    }

    DatValueReader& m_reader;
    const uint8_t* const m_bytes;
    const size_t m_size;
    size_t m_position;
};
