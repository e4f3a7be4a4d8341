/*
 * Lets vorbisfile treat a FileStream as a C file: the decoder hands back the pointer it was opened
 * with, and each callback casts it, calls the stream and turns an exception into a return value.
 */
#include "oggstreamcallbacks.h"

#include <framework/resources/filestream.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>

namespace oggstream {

size_t read(void* buffer, size_t size, size_t count, void* source)
{
    if (size == 0 || count == 0)
        return 0;
    constexpr size_t kMaxBytes = std::numeric_limits<uint32_t>::max();
    if (size > kMaxBytes)
        return 0;
    // Caps the product at 32 bits by division, so the check itself cannot overflow: with size 4 at
    // most 1073741823 items are asked for.
    const size_t items = count < kMaxBytes / size ? count : kMaxBytes / size;
    try {
        return static_cast<FileStream*>(source)->read(buffer, static_cast<uint32_t>(size), static_cast<uint32_t>(items));
    } catch (const std::exception&) {
        // vorbisfile takes 0 bytes as the end of the data unless errno is set.
        errno = EIO;
        return 0;
    }
}

int seek(void* source, int64_t offset, int whence)
{
    auto* stream = static_cast<FileStream*>(source);
    try {
        // For a 1000-byte stream, SEEK_END with -200 gives 800; -1001 is refused.
        int64_t origin = 0;
        switch (whence) {
        case SEEK_SET: origin = 0; break;
        case SEEK_CUR: origin = stream->tell(); break;
        case SEEK_END: origin = stream->size(); break;
        default: return -1;
        }
        // Both terms are within 32 bits of zero or the offset alone decides.
        if (offset < -origin || offset > std::numeric_limits<uint32_t>::max() - origin)
            return -1;
        stream->seek(static_cast<uint32_t>(origin + offset));
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

int close(void* source)
{
    try {
        static_cast<FileStream*>(source)->close();
        return 0;
    } catch (const std::exception&) {
        return EOF;
    }
}

long tell(void* source)
{
    try {
        return static_cast<long>(static_cast<FileStream*>(source)->tell());
    } catch (const std::exception&) {
        return -1;
    }
}

}
