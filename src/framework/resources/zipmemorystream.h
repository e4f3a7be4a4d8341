#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct zlib_filefunc64_def_s;

namespace ZipArchive {

// A ZIP file held in memory, behind minizip's I/O functions, which know only
// files: either a read-only view of bytes the caller keeps alive, or a buffer
// that grows as the writer needs it. The writer seeks back to complete each
// local header, so writes may overwrite what was written before.
class ZipMemoryStream
{
public:
    // Reads `bytes` in place; writes are refused.
    explicit ZipMemoryStream(std::string_view bytes);
    // Starts an empty, growing buffer for a writer.
    ZipMemoryStream();

    ZipMemoryStream(const ZipMemoryStream&) = delete;
    ZipMemoryStream& operator=(const ZipMemoryStream&) = delete;

    // Points minizip at this stream; it must outlive the zip or unzip handle.
    void fillFunctions(zlib_filefunc64_def_s& functions);

    // The written bytes up to the used length; the stream is empty afterwards.
    std::string takeBytes();

    bool isWritable() const { return m_writable; }
    size_t size() const { return m_writable ? m_buffer.size() : m_view.size(); }
    size_t position() const { return m_position; }
    // True once a read has come up short. minizip reads its header fields a
    // byte at a time and takes a short read for success unless the stream
    // reports an error, which would let a cut archive pass with made-up fields.
    bool hasReadPastEnd() const { return m_readPastEnd; }

    size_t read(void* destination, size_t count);
    size_t write(const void* source, size_t count);
    // `origin` is one of minizip's ZLIB_FILEFUNC_SEEK_*; false when the
    // position would fall outside the bytes.
    bool seek(uint64_t offset, int origin);

    // Each time the writer runs out of room the buffer grows by at least this much.
    static constexpr size_t kMinGrowth = 65535;

private:
    const char* data() const { return m_writable ? m_buffer.data() : m_view.data(); }
    void reserveFor(size_t end);

    std::string m_buffer;
    std::string_view m_view;
    size_t m_position = 0;
    bool m_writable;
    bool m_readPastEnd = false;
};

}
