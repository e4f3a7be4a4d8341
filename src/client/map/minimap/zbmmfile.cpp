/*
 * Turns the bytes of a minimap file into block records and back, without touching the minimap's
 * own blocks. The reader checks the header when constructed; next then moves one cursor,
 * m_position, from record to record. Records are views into the caller's bytes, which must outlive
 * them until inflateZbmmBlock has unpacked them. The writer appends in file order: the header at
 * construction, addBlock for each block, then finish once.
 */
#include "zbmmfile.h"
#include "minimapblock.h"

#include <framework/core/exception.h>

#include <zlib.h>

namespace {

constexpr uint16_t kEndCoordinate = 65535;
constexpr uint8_t kEndFloor = 255;
// Magic, data start, version, flags.
constexpr size_t kFixedHeaderSize = 12;

} // namespace

size_t ZbmmReader::maxCompressedSize()
{
    // Serves both directions: it sizes the writer's buffer and limits the lengths the reader
    // accepts, so a block the writer made passes the reader's check.
    return compressBound(MinimapBlock::kByteSize);
}

ZbmmReader::ZbmmReader(std::span<const uint8_t> bytes) : m_bytes(bytes)
{
    if (readU32() != kMagic)
        throw stdext::exception("invalid ZBMM file");
    const uint16_t dataStart = readU16();
    if (readU16() != kVersion)
        throw stdext::exception("ZBMM version not supported");
    readU32();
    const uint16_t descriptionLength = readU16();
    if (descriptionLength > kMaxDescriptionLength)
        throw stdext::exception("the description at byte {} is {} bytes long, more than {}", kFixedHeaderSize, descriptionLength,
            kMaxDescriptionLength);
    need(descriptionLength, "the description");
    m_position += descriptionLength;
    // Keeps m_position within the file, which the subtractions in need and next rely on: past the
    // end they would wrap to a huge count.
    if (dataStart > m_bytes.size())
        throw stdext::exception("the data start {} lies past the end of the file ({} bytes)", dataStart, m_bytes.size());
    // Records start where the header says, not where the description ends, so a longer header can
    // be read too.
    m_position = dataStart;
}

std::optional<ZbmmBlockRecord> ZbmmReader::next(uint8_t highestFloor)
{
    ZbmmBlockRecord record;
    record.offset = m_position;
    record.x = readU16();
    record.y = readU16();
    record.z = readU8();
    // Must come before the length is read, because the end record stops after its floor byte.
    if (record.z > highestFloor)
        return std::nullopt;
    const uint16_t length = readU16();
    if (length > maxCompressedSize())
        throw stdext::exception("the block at byte {} holds {} compressed bytes, more than {}", record.offset, length, maxCompressedSize());
    if (length > m_bytes.size() - m_position)
        throw stdext::exception("the block at byte {} holds {} compressed bytes, more than the {} left in the file", record.offset, length,
            m_bytes.size() - m_position);
    record.compressed = m_bytes.subspan(m_position, length);
    m_position += length;
    return record;
}

void ZbmmReader::need(size_t count, std::string_view what) const
{
    // Compares with the bytes left rather than adding to the position, as a sum could wrap.
    if (count > m_bytes.size() - m_position)
        throw stdext::exception("read failed: {} at byte {} ends past the end of the file ({} bytes)", what, m_position, m_bytes.size());
}

uint8_t ZbmmReader::readU8()
{
    need(1, "a value");
    return m_bytes[m_position++];
}

uint16_t ZbmmReader::readU16()
{
    need(2, "a value");
    const auto value = static_cast<uint16_t>(m_bytes[m_position] | (m_bytes[m_position + 1] << 8));
    m_position += 2;
    return value;
}

uint32_t ZbmmReader::readU32()
{
    need(4, "a value");
    uint32_t value = 0;
    // The lowest byte comes first: 5A 42 4D 4D gives 0x4D4D425A, the magic. Each byte is widened
    // before the shift so that the top one does not land in an int's sign bit.
    for (size_t n = 0; n < 4; ++n)
        value |= static_cast<uint32_t>(m_bytes[m_position + n]) << (8 * n);
    m_position += 4;
    return value;
}

void inflateZbmmBlock(const ZbmmBlockRecord& record, uint8_t* tiles)
{
    // Goes in as the room in tiles and comes back as the bytes written, which tells a stream that
    // is too long from a broken one.
    uLongf length = MinimapBlock::kByteSize;
    const int result = uncompress(tiles, &length, record.compressed.data(), static_cast<uLong>(record.compressed.size()));
    if (result == Z_BUF_ERROR && length == MinimapBlock::kByteSize)
        throw stdext::exception("the block at byte {} does not end within {} bytes", record.offset, MinimapBlock::kByteSize);
    if (result != Z_OK)
        throw stdext::exception("the block at byte {} does not inflate: {}", record.offset, zError(result));
    // zlib also reports success for a shorter stream, which would leave the end of an unfilled
    // block unwritten.
    if (length != MinimapBlock::kByteSize)
        throw stdext::exception("the block at byte {} inflates to {} bytes, not {}", record.offset, length, MinimapBlock::kByteSize);
}

ZbmmWriter::ZbmmWriter() : m_compressed(ZbmmReader::maxCompressedSize(), '\0')
{
    // 12 + 2 + 8 = 22, the data start written below; the fields must follow in the order the
    // reader takes them.
    const size_t headerSize = kFixedHeaderSize + 2 + kDescription.size();
    addU32(ZbmmReader::kMagic);
    addU16(static_cast<uint16_t>(headerSize));
    addU16(ZbmmReader::kVersion);
    addU32(0);
    addU16(static_cast<uint16_t>(kDescription.size()));
    m_bytes += kDescription;
}

void ZbmmWriter::addBlock(uint16_t x, uint16_t y, uint8_t z, const uint8_t* tiles)
{
    // Reset for each block, since compress2 replaces the buffer's size with the compressed one.
    auto length = static_cast<uLongf>(m_compressed.size());
    const int result = compress2(reinterpret_cast<Bytef*>(m_compressed.data()), &length, tiles, MinimapBlock::kByteSize, kCompressionLevel);
    if (result != Z_OK)
        throw stdext::exception("compressing the block at {}, {}, {} failed: {}", x, y, z, zError(result));
    addU16(x);
    addU16(y);
    addU8(z);
    addU16(static_cast<uint16_t>(length));
    m_bytes.append(m_compressed.data(), length);
}

std::string ZbmmWriter::finish()
{
    addU16(kEndCoordinate);
    addU16(kEndCoordinate);
    addU8(kEndFloor);
    // The bytes are moved out, so the writer is spent after this call.
    return std::move(m_bytes);
}

void ZbmmWriter::addU16(uint16_t value)
{
    addU8(static_cast<uint8_t>(value));
    addU8(static_cast<uint8_t>(value >> 8));
}

void ZbmmWriter::addU32(uint32_t value)
{
    addU16(static_cast<uint16_t>(value));
    addU16(static_cast<uint16_t>(value >> 16));
}
