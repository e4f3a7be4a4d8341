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
        : m_reader(reader), m_begin(reader.bytes().data()), m_next(m_begin + reader.position()),
          m_end(m_begin + reader.bytes().size())
    {}
    DatCursor(const DatCursor&) = delete;
    DatCursor& operator=(const DatCursor&) = delete;
    ~DatCursor() { handBack(); }

    // A read of the reader's own at the cursor's position, which the cursor
    // then moves past what it read, also when the read fails part way.
    template<typename Read>
    auto byReader(Read read)
    {
        handBack();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Read, DatValueReader&>>) {
                read(m_reader);
                takeBack();
            } else {
                auto value = read(m_reader);
                takeBack();
                return value;
            }
        } catch (...) {
            takeBack();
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
            m_next += count;
        return bytes;
    }
    // The same without moving: what follows is read from them, then
    // skipped, which reads many small values with one bounds check.
    const uint8_t* peek(size_t count) const { return fits(count) ? m_next : nullptr; }
    // Moves past bytes that a peek gave.
    void skip(size_t count) { m_next += count; }

private:
    template<typename T>
    T next()
    {
        if (fits(sizeof(T))) [[likely]] {
            const T value = loadLittleEndian<T>(m_next);
            m_next += sizeof(T);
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

    bool fits(size_t count) const { return static_cast<size_t>(m_end - m_next) >= count; }
    void handBack() { m_reader.setPosition(static_cast<size_t>(m_next - m_begin)); }
    void takeBack() { m_next = m_begin + m_reader.position(); }

    DatValueReader& m_reader;
    // The reader's bytes, of which [m_next, m_end) are left; a read moves
    // m_next alone, which leaves one register for the position and one for
    // its bound.
    const uint8_t* const m_begin;
    const uint8_t* m_next;
    const uint8_t* const m_end;
};
