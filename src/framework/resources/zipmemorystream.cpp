/*
 * Lets minizip work on memory through callbacks that treat a ZipMemoryStream as the open file.
 * fillFunctions passes the stream as opaque, openStream returns that same pointer as the file
 * handle, and the callbacks that need the stream cast the handle back. Reads, writes and seeks
 * share one position, which opening and closing leave alone.
 */
#include "zipmemorystream.h"

#include <algorithm>
#include <cstring>

#include <minizip/ioapi.h>

using ZipArchive::ZipMemoryStream;

namespace {

ZipMemoryStream& streamOf(voidpf stream)
{
    return *static_cast<ZipMemoryStream*>(stream);
}

voidpf ZCALLBACK openStream(voidpf opaque, const void*, int mode)
{
    const bool wantsWrite = (mode & ZLIB_FILEFUNC_MODE_WRITE) != 0;
    return wantsWrite && !streamOf(opaque).isWritable() ? nullptr : opaque;
}

uLong ZCALLBACK readStream(voidpf, voidpf stream, void* destination, uLong count)
{
    return static_cast<uLong>(streamOf(stream).read(destination, count));
}

uLong ZCALLBACK writeStream(voidpf, voidpf stream, const void* source, uLong count)
{
    return static_cast<uLong>(streamOf(stream).write(source, count));
}

ZPOS64_T ZCALLBACK tellStream(voidpf, voidpf stream)
{
    return streamOf(stream).position();
}

long ZCALLBACK seekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    return streamOf(stream).seek(offset, origin) ? 0 : -1;
}

int ZCALLBACK closeStream(voidpf, voidpf)
{
    // The stream belongs to whoever made it, so closing frees nothing and the written bytes stay
    // for takeBytes.
    return 0;
}

int ZCALLBACK streamError(voidpf, voidpf stream)
{
    return streamOf(stream).hasReadPastEnd() ? 1 : 0;
}

}

ZipMemoryStream::ZipMemoryStream(std::string_view bytes) : m_view(bytes), m_writable(false) {}

ZipMemoryStream::ZipMemoryStream() : m_writable(true) {}

void ZipMemoryStream::fillFunctions(zlib_filefunc64_def& functions)
{
    functions.zopen64_file = openStream;
    functions.zread_file = readStream;
    functions.zwrite_file = writeStream;
    functions.ztell64_file = tellStream;
    functions.zseek64_file = seekStream;
    functions.zclose_file = closeStream;
    functions.zerror_file = streamError;
    functions.opaque = this;
}

std::string ZipMemoryStream::takeBytes()
{
    m_position = 0;
    return std::move(m_buffer);
}

size_t ZipMemoryStream::read(void* destination, size_t count)
{
    // A short read hands over what is left and sets a flag that later reads do not reset: with 3
    // bytes left, asking for 4 copies 3 and marks the stream.
    const size_t available = m_position < size() ? size() - m_position : 0;
    const size_t taken = std::min(count, available);
    if (taken < count)
        m_readPastEnd = true;
    if (taken > 0)
        std::memcpy(destination, data() + m_position, taken);
    m_position += taken;
    return taken;
}

size_t ZipMemoryStream::write(const void* source, size_t count)
{
    if (!m_writable)
        return 0;
    // Only a write ending beyond the used length grows the buffer: with 100 bytes used, 4 bytes
    // written at position 14 replace bytes 14 to 17 and the size stays 100.
    const size_t end = m_position + count;
    reserveFor(end);
    if (end > m_buffer.size())
        m_buffer.resize(end);
    if (count > 0)
        std::memcpy(m_buffer.data() + m_position, source, count);
    m_position = end;
    return count;
}

void ZipMemoryStream::reserveFor(size_t end)
{
    // With a capacity of 100000, an end of 100010 reserves 200000, while an end of 500000 reserves
    // just that.
    const size_t capacity = m_buffer.capacity();
    if (end <= capacity)
        return;
    // Doubling keeps the cost of a large archive linear; the floor keeps a
    // small one from growing a few bytes at a time.
    m_buffer.reserve(std::max(end, capacity + std::max(kMinGrowth, capacity)));
}

bool ZipMemoryStream::seek(uint64_t offset, int origin)
{
    // The range check below subtracts instead of adding, so a huge offset cannot wrap round. With
    // 100 bytes and the position at 40, a relative offset of 60 lands on the end and 61 is
    // refused, leaving the position unchanged.
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = m_position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = size(); break;
    default: return false;
    }
    // A crafted directory may point anywhere; positions stay within the bytes.
    if (base > size() || offset > size() - base)
        return false;
    m_position = static_cast<size_t>(base + offset);
    return true;
}
