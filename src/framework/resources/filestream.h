#pragma once

#include "declarations.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct PHYSFS_File;

// One open file of the virtual file system, read or written as raw bytes,
// little-endian integers and strings with a 16-bit length. It works straight
// on the file until cache() is called; from then on a read stream works on a
// copy of the whole file in memory, and a write stream collects its writes
// in memory until flush() puts them into the file.
//
// Every failure throws stdext::exception "in file '<name>': <what failed>"
// and leaves the stream as it was before the call.
//
// Reads straight from the file go through a buffer of kReadBufferSize bytes,
// so that the small typed reads of the binary loaders cost a library call
// for each buffer, not for each value.
//
// NOTE: streams are made by the resource manager (openFile, createFile).
// Destroying or closing a write stream writes what it still holds in memory;
// if that fails the error is logged, since a destructor cannot report it.
class FileStream : public std::enable_shared_from_this<FileStream>
{
public:
    // Longest string getString() accepts.
    static constexpr uint16_t kMaxStringLength = 8191;
    static constexpr uint32_t kReadBufferSize = 16 * 1024;

    FileStream(std::string name, PHYSFS_File* handle, bool writeable);
    ~FileStream();

    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    void cache();
    void close();
    void flush();

    // Whole items of size bytes: answers how many were read.
    uint32_t read(void* buffer, uint32_t size, uint32_t count = 1);
    void write(const void* data, uint32_t size);
    void seek(uint32_t position);
    uint32_t tell();
    uint32_t size();

    uint8_t getU8();
    uint16_t getU16();
    uint32_t getU32();
    std::string getString();

    void addU16(uint16_t value);
    void addU32(uint32_t value);

    const std::string& name() const { return m_name; }
    bool isWriteable() const { return m_writeable; }
    bool isCached() const { return m_caching; }
    // What a cached stream holds, which its reads take from; nothing for a
    // stream that works on the file.
    std::span<const uint8_t> cachedBytes() const { return m_caching ? std::span<const uint8_t>(m_data) : std::span<const uint8_t>(); }

private:
    [[noreturn]] void throwError(std::string_view message, bool withPhysfsText = false) const;
    // The open handle for a call that works on the file itself.
    PHYSFS_File* handleFor(std::string_view failure) const;
    bool fits(uint64_t bytes) const { return m_position + bytes <= m_data.size(); }
    void storeAt(const void* bytes, uint32_t size);
    void writeCachedData();
    uint32_t bufferedCount() const { return m_readEnd - m_readStart; }
    // `count` bytes at the position, read ahead from the file when the
    // buffer holds fewer; null, with the file system's error set, when the
    // file ends first or the read fails. The position moves past them.
    const uint8_t* takeBuffered(uint32_t count);
    bool refill(uint32_t count);
    // Copies what the buffer holds, up to `count` bytes; answers how many.
    uint32_t drainBuffer(void* destination, uint32_t count);
    // Gives the file its handle's position back and empties the buffer.
    void dropReadBuffer();

    std::vector<uint8_t> m_data;
    std::unique_ptr<uint8_t[]> m_readBuffer;
    uint32_t m_readStart = 0;
    uint32_t m_readEnd = 0;
    std::string m_name;
    PHYSFS_File* m_handle;
    uint32_t m_position = 0;
    bool m_writeable;
    bool m_caching = false;
    // Cached writes not yet in the file.
    bool m_pending = false;
};
