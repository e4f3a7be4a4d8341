/*
 * Moves bytes between callers and one PhysFS handle, in two modes behind the same calls. In direct
 * mode the typed reads go through takeBuffered() and refill(), so the handle runs ahead of the
 * logical position; other reads drain the buffer first, and writes and seeks give its unread bytes
 * back. After cache() the calls work on m_data and m_position instead, and writes on a write
 * stream stay pending until writeCachedData() stores them. m_position never passes the end of
 * m_data, which the bounds checks rely on.
 */
#include "filestream.h"

#include "physfserror.h"

#include <framework/core/exception.h>
#include <framework/core/littleendian.h>
#include <framework/core/logger.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#include <fmt/format.h>
#include <physfs.h>

FileStream::FileStream(std::string name, PHYSFS_File* handle, bool writeable)
    : m_name(std::move(name)), m_handle(handle), m_writeable(writeable)
{}

FileStream::~FileStream()
{
    try {
        close();
    } catch (const std::exception& error) {
        g_logger.error(error.what());
    }
}

// A write stream only changes mode here; its memory image is later stored from the start of the
// file. A read stream is copied whole, and the mode changes only once the copy has succeeded. A
// second call on it finds no handle and keeps the copy.
void FileStream::cache()
{
    if (m_writeable || !m_handle) {
        m_caching = true;
        return;
    }

    // Reading goes on from where it was in the file.
    dropReadBuffer();
    const PHYSFS_sint64 position = PHYSFS_tell(m_handle);
    const PHYSFS_sint64 length = PHYSFS_fileLength(m_handle);
    // A file above 2147483647 bytes is refused, which keeps its size and positions within the
    // 32-bit members.
    if (position < 0 || length < 0 || length > std::numeric_limits<int32_t>::max() || PHYSFS_seek(m_handle, 0) == 0)
        throwError("unable to read file data", true);
    std::vector<uint8_t> data(static_cast<size_t>(length));
    if (PHYSFS_readBytes(m_handle, data.data(), data.size()) != length) {
        // Fetched before the seek, which can replace PhysFS's last error.
        const std::string reason = physfsLastError();
        PHYSFS_seek(m_handle, static_cast<PHYSFS_uint64>(position));
        throwError("unable to read file data: " + reason);
    }

    PHYSFS_close(m_handle);
    m_handle = nullptr;
    m_data = std::move(data);
    m_position = static_cast<uint32_t>(std::min(position, length));
    m_caching = true;
}

// Without a handle, as on a second call, this only empties the memory state. m_caching stays set,
// so a cached stream then answers a size of 0 instead of failing as closed.
void FileStream::close()
{
    m_readStart = m_readEnd = 0;
    if (m_handle && !PHYSFS_isInit()) {
        // The file system has shut down, and every handle went with it.
        const size_t lost = m_pending ? m_data.size() : 0;
        // Forgotten, not closed, since PhysFS has already freed it. The state is reset before the
        // throw, so the destructor's close() does not report the same loss twice.
        m_handle = nullptr;
        m_data.clear();
        m_position = 0;
        m_pending = false;
        if (lost > 0)
            throwError(fmt::format("{} bytes were never flushed and are lost", lost));
        return;
    }
    if (m_handle) {
        // The handle is closed even when the cached data cannot be written:
        // an open write handle would keep the write directory from changing.
        std::exception_ptr writeFailure;
        if (m_pending) {
            try {
                writeCachedData();
            } catch (const stdext::exception&) {
                writeFailure = std::current_exception();
            }
        }
        if (PHYSFS_close(m_handle) == 0)
            throwError("close failed", true);
        m_handle = nullptr;
        if (writeFailure) {
            m_pending = false;
            std::rethrow_exception(writeFailure);
        }
    }
    m_data.clear();
    m_position = 0;
    m_pending = false;
}

// A closed write stream returns quietly. In cached mode the image is written even if nothing is
// pending.
void FileStream::flush()
{
    if (!m_writeable)
        throwError("filestream is not writeable");
    if (!m_handle)
        return;
    if (m_caching)
        writeCachedData();
    if (PHYSFS_flush(m_handle) == 0)
        throwError("flush failed", true);
}

// Stores the whole image from offset 0, not just the changed part. The image never shrinks while
// the handle is open, so an earlier flush cannot leave a longer tail behind. m_pending falls only
// after a full write.
void FileStream::writeCachedData()
{
    if (PHYSFS_seek(m_handle, 0) == 0)
        throwError("flush seek failed", true);
    if (PHYSFS_writeBytes(m_handle, m_data.data(), m_data.size()) != static_cast<PHYSFS_sint64>(m_data.size()))
        throwError("flush write failed", true);
    m_pending = false;
}

uint32_t FileStream::read(void* buffer, uint32_t size, uint32_t count)
{
    // Also keeps the divisions by size below from dividing by zero.
    if (size == 0 || count == 0)
        return 0;
    if (!m_caching) {
        PHYSFS_File* handle = handleFor("read failed");
        // Widened before multiplying: 65536 items of 65536 bytes would wrap to 0 in 32 bits.
        const uint64_t wanted = static_cast<uint64_t>(size) * count;
        // Bytes read ahead come first in file order, so they are handed out before the handle is
        // read. The rest goes straight into the caller's memory, past m_readBuffer.
        const uint32_t buffered = drainBuffer(buffer, static_cast<uint32_t>(std::min<uint64_t>(wanted, bufferedCount())));
        const PHYSFS_sint64 bytes =
            wanted == buffered ? 0 : PHYSFS_readBytes(handle, static_cast<uint8_t*>(buffer) + buffered, wanted - buffered);
        if (bytes < 0)
            throwError("read failed", true);
        return static_cast<uint32_t>((buffered + static_cast<uint64_t>(bytes)) / size);
    }
    const uint64_t available = m_data.size() - m_position;
    // With 10 bytes left, size 4 and count 3, this gives 2 items: 8 bytes are copied and the last
    // 2 stay unread.
    const auto items = static_cast<uint32_t>(std::min<uint64_t>(count, available / size));
    const uint64_t bytes = static_cast<uint64_t>(items) * size;
    if (bytes > 0)
        std::memcpy(buffer, m_data.data() + m_position, bytes);
    m_position += static_cast<uint32_t>(bytes);
    return items;
}

void FileStream::write(const void* data, uint32_t size)
{
    if (m_caching) {
        storeAt(data, size);
        return;
    }
    PHYSFS_File* handle = handleFor("write failed");
    dropReadBuffer();
    if (PHYSFS_writeBytes(handle, data, size) != static_cast<PHYSFS_sint64>(size))
        throwError("write failed", true);
}

// Overwrites at the position and grows the image when the end lies beyond it: 4 bytes at position
// 8 of a 10-byte image make it 12 long. On a cached read stream this changes only the copy, which
// is never marked pending.
void FileStream::storeAt(const void* bytes, uint32_t size)
{
    const uint64_t end = static_cast<uint64_t>(m_position) + size;
    if (end > std::numeric_limits<uint32_t>::max())
        throwError("write failed");
    if (end > m_data.size())
        m_data.resize(end);
    if (size > 0)
        std::memcpy(m_data.data() + m_position, bytes, size);
    m_position = static_cast<uint32_t>(end);
    m_pending = m_writeable;
}

void FileStream::seek(uint32_t position)
{
    if (m_caching) {
        // The end itself is allowed, for appending. Going beyond it is refused, so storeAt() has
        // no gap to fill and read() can subtract the position from the size without wrapping.
        if (position > m_data.size())
            throwError("seek failed");
        m_position = position;
        return;
    }
    PHYSFS_File* handle = handleFor("seek failed");
    dropReadBuffer();
    if (PHYSFS_seek(handle, position) == 0)
        throwError("seek failed", true);
}

uint32_t FileStream::tell()
{
    if (m_caching)
        return m_position;
    const PHYSFS_sint64 position = PHYSFS_tell(handleFor("tell failed"));
    if (position < 0)
        throwError("tell failed", true);
    // The handle stands after the bytes read ahead. After one getU32() at the start of a large
    // file it is at 16384 with 16380 bytes unread, so the answer is 4.
    return static_cast<uint32_t>(position - bufferedCount());
}

uint32_t FileStream::size()
{
    if (m_caching)
        return static_cast<uint32_t>(m_data.size());
    const PHYSFS_sint64 length = PHYSFS_fileLength(handleFor("size failed"));
    if (length < 0)
        throwError("size failed", true);
    return static_cast<uint32_t>(length);
}

// The integer readers share this shape: cached mode checks fits() before it moves, and direct mode
// takes a pointer from takeBuffered(), where null means that PhysFS's error text holds the reason.
uint8_t FileStream::getU8()
{
    uint8_t value = 0;
    if (m_caching) {
        if (!fits(1))
            throwError("read failed");
        value = m_data[m_position];
        m_position += 1;
    } else if (const uint8_t* bytes = takeBuffered(1)) {
        value = *bytes;
    } else {
        throwError("read failed", true);
    }
    return value;
}

uint16_t FileStream::getU16()
{
    uint16_t value = 0;
    if (m_caching) {
        if (!fits(2))
            throwError("read failed");
        // The low byte comes first: the bytes 34 12 give 0x1234.
        value = loadLittleEndian<uint16_t>(m_data.data() + m_position);
        m_position += 2;
    } else if (const uint8_t* bytes = takeBuffered(2)) {
        value = loadLittleEndian<uint16_t>(bytes);
    } else {
        throwError("read failed", true);
    }
    return value;
}

// Needs all four bytes. With three left it throws in either mode, and those three can still be
// read.
uint32_t FileStream::getU32()
{
    uint32_t value = 0;
    if (m_caching) {
        if (!fits(4))
            throwError("read failed");
        value = loadLittleEndian<uint32_t>(m_data.data() + m_position);
        m_position += 4;
    } else if (const uint8_t* bytes = takeBuffered(4)) {
        value = loadLittleEndian<uint32_t>(bytes);
    } else {
        throwError("read failed", true);
    }
    return value;
}

std::string FileStream::getString()
{
    // getU16() moves past the length, so a cached stream needs this to go back when the length is
    // above the limit or the text is cut short.
    const uint32_t start = m_position;
    const uint16_t length = getU16();
    if (length == 0)
        return {};
    if (length > kMaxStringLength) {
        m_position = start;
        throwError("[FileStream::getString] - Read failed because string is too big");
    }

    std::string text(length, '\0');
    if (!m_caching) {
        PHYSFS_File* handle = handleFor("read failed");
        // The text can run past the buffer: with 3 of 10 bytes buffered, 3 are copied and 7 come
        // from the handle.
        const uint32_t buffered = drainBuffer(text.data(), std::min<uint32_t>(length, bufferedCount()));
        if (buffered < length && PHYSFS_readBytes(handle, text.data() + buffered, length - buffered) != length - buffered)
            throwError("read failed", true);
        return text;
    }
    if (!fits(length)) {
        m_position = start;
        throwError("[FileStream::getString] - Read failed");
    }
    std::memcpy(text.data(), m_data.data() + m_position, length);
    m_position += length;
    return text;
}

// Both branches store the low byte first, so the file comes out the same whether or not the stream
// is cached.
void FileStream::addU16(uint16_t value)
{
    if (m_caching) {
        uint8_t bytes[sizeof(value)];
        storeLittleEndian(value, bytes);
        storeAt(bytes, sizeof(bytes));
    } else {
        PHYSFS_File* handle = handleFor("write failed");
        dropReadBuffer();
        if (PHYSFS_writeULE16(handle, value) == 0)
            throwError("write failed", true);
    }
}

void FileStream::addU32(uint32_t value)
{
    if (m_caching) {
        uint8_t bytes[sizeof(value)];
        storeLittleEndian(value, bytes);
        storeAt(bytes, sizeof(bytes));
    } else {
        PHYSFS_File* handle = handleFor("write failed");
        dropReadBuffer();
        if (PHYSFS_writeULE32(handle, value) == 0)
            throwError("write failed", true);
    }
}

// The pointer leads into m_readBuffer and holds only until the next refill, so callers decode it
// at once.
const uint8_t* FileStream::takeBuffered(uint32_t count)
{
    if (bufferedCount() < count && !refill(count))
        return nullptr;
    const uint8_t* bytes = m_readBuffer.get() + m_readStart;
    m_readStart += count;
    return bytes;
}

// Moves the unread bytes to the front and fills the space behind them, so a value split across two
// reads ends up in one piece. With 2 bytes left and 4 wanted, the 2 are kept and up to 16382 more
// are read. The count must not exceed kReadBufferSize.
bool FileStream::refill(uint32_t count)
{
    PHYSFS_File* handle = handleFor("read failed");
    if (!m_readBuffer)
        m_readBuffer = std::make_unique_for_overwrite<uint8_t[]>(kReadBufferSize);
    const uint32_t kept = bufferedCount();
    std::memmove(m_readBuffer.get(), m_readBuffer.get() + m_readStart, kept);
    m_readStart = 0;
    m_readEnd = kept;
    const PHYSFS_sint64 bytes = PHYSFS_readBytes(handle, m_readBuffer.get() + kept, kReadBufferSize - kept);
    if (bytes > 0)
        m_readEnd += static_cast<uint32_t>(bytes);
    // A short read is enough if it covers the count. If not, the error code is set by hand,
    // because PhysFS does not treat reaching the end as an error and the message would lack its
    // reason.
    if (m_readEnd >= count)
        return true;
    // The bytes that came stay for the next read; the one that failed
    // reads nothing.
    if (bytes >= 0)
        PHYSFS_setErrorCode(PHYSFS_ERR_PAST_EOF);
    return false;
}

// Callers must cap the count at bufferedCount(), as nothing here checks it. With 0 the buffer may
// not exist yet, so the copy is skipped.
uint32_t FileStream::drainBuffer(void* destination, uint32_t count)
{
    if (count > 0)
        std::memcpy(destination, m_readBuffer.get() + m_readStart, count);
    m_readStart += count;
    return count;
}

// With the handle at 16384 and 16380 bytes unread, the handle goes back to 4. The seek has to come
// before the indexes are cleared, as they hold the distance. A write stream that never read has
// nothing buffered and is not moved.
void FileStream::dropReadBuffer()
{
    if (bufferedCount() > 0 && m_handle) {
        const PHYSFS_sint64 position = PHYSFS_tell(m_handle);
        if (position >= 0)
            PHYSFS_seek(m_handle, static_cast<PHYSFS_uint64>(position - bufferedCount()));
    }
    m_readStart = m_readEnd = 0;
}

// Gives no PhysFS text, since the library was never called.
PHYSFS_File* FileStream::handleFor(std::string_view failure) const
{
    if (!m_handle)
        throwError(std::string(failure) + ": the file is closed");
    return m_handle;
}

void FileStream::throwError(std::string_view message, bool withPhysfsText) const
{
    if (withPhysfsText)
        throw stdext::exception("in file '{}': {}: {}", m_name, message, physfsLastError());
    throw stdext::exception("in file '{}': {}", m_name, message);
}
