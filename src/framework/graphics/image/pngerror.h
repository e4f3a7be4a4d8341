#pragma once

#include <framework/core/exception.h>

#include <cstddef>

// A fault found in a PNG file, with the offset of the chunk (or byte) where
// the reader met it. Thrown inside the decoder and caught where it logs.
class PngError : public stdext::exception
{
public:
    template<typename... Args>
    PngError(size_t offset, fmt::format_string<Args...> format, Args&&... args)
        : stdext::exception(fmt::format(format, std::forward<Args>(args)...)), m_offset(offset)
    {}

    size_t offset() const { return m_offset; }

private:
    size_t m_offset;
};
