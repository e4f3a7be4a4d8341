/*
 * Builds server frames and takes apart client frames for tests. Encoding goes from payload through
 * optional deflate, padding with an inner length or count, and XTEA to the word and the size
 * field; decoding goes back the same way but inflates nothing. The checksum covers the enciphered
 * bytes, which fixes the order of the steps. One codec keeps state across frames, namely a
 * sequence counter per direction, one shared deflate stream and the problem list, so frames must
 * be encoded in the order they are sent.
 */
#include "gameframecodec.h"

#include <stdexcept>
#include <utility>

#include <fmt/format.h>
#include <zlib.h>

namespace {

constexpr uint32_t kCompressedMark = 0x80000000;
// The length is given because the text starts with zero bytes; without it the view would be empty.
constexpr std::string_view kSyncTail("\x00\x00\xFF\xFF", 4);

// Joins four bytes with the lowest first, so 78 56 34 12 gives 0x12345678. The caller makes sure
// that offset + 4 lies within the bytes.
uint32_t wordAt(std::string_view bytes, size_t offset)
{
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = word << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    return word;
}

void putWord(std::string& bytes, size_t offset, uint32_t word)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(word >> (8 * i) & 0xFF);
}

std::string littleEndian(uint32_t value, size_t width)
{
    std::string bytes(width, '\0');
    for (size_t i = 0; i < width; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
}

uint16_t halfAt(std::string_view bytes, size_t offset)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

bool allZero(std::string_view bytes)
{
    return bytes.find_first_not_of('\0') == std::string_view::npos;
}

[[noreturn]] void refuse(const char* why)
{
    throw std::logic_error(std::string("the game peer cannot encode this: ") + why);
}

// Deflates with zlib until the input is used and the output drained.
std::string runDeflate(z_stream& stream, std::string_view input, int flush)
{
    std::string output;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    char chunk[16384];
    do {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        // Z_BUF_ERROR is no failure: when the output exactly filled the last chunk, the next call
        // may have nothing left to write, and that ends the loop.
        if (deflate(&stream, flush) == Z_STREAM_ERROR)
            throw std::runtime_error("deflate failed");
        output.append(chunk, sizeof(chunk) - stream.avail_out);
    } while (stream.avail_out == 0);
    return output;
}

// Window bits of -15 select raw deflate with a 32 KiB window, without zlib's header and trailer.
// The stream must arrive zeroed, so that zlib uses its own allocator.
void startRawDeflate(z_stream& stream)
{
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
}

}

// The one stream that all SyncFlush messages continue.
struct GameFrameCodec::SyncDeflater
{
    SyncDeflater() { startRawDeflate(stream); }
    ~SyncDeflater() { deflateEnd(&stream); }

    // zlib's state points back to this struct, so it must stay at one address while the stream
    // lives.
    z_stream stream{};
};

GameFrameCodec::GameFrameCodec(GameFraming framing) : m_framing(framing) {}

GameFrameCodec::~GameFrameCodec() = default;

// Works in place on eight bytes at a time, as two little-endian words. Bytes after the last whole
// block stay as they are, so encode pads first.
void GameFrameCodec::encipher(std::string& blocks, const std::array<uint32_t, 4>& key)
{
    for (size_t at = 0; at + 8 <= blocks.size(); at += 8) {
        uint32_t left = wordAt(blocks, at);
        uint32_t right = wordAt(blocks, at + 4);
        uint32_t total = 0;
        for (int round = 0; round < 32; ++round) {
            left += (((right << 4) ^ (right >> 5)) + right) ^ (total + key[total & 3]);
            total += 0x9E3779B9;
            right += (((left << 4) ^ (left >> 5)) + left) ^ (total + key[(total >> 11) & 3]);
        }
        putWord(blocks, at, left);
        putWord(blocks, at + 4, right);
    }
}

void GameFrameCodec::decipher(std::string& blocks, const std::array<uint32_t, 4>& key)
{
    for (size_t at = 0; at + 8 <= blocks.size(); at += 8) {
        uint32_t left = wordAt(blocks, at);
        uint32_t right = wordAt(blocks, at + 4);
        // Starts from the total that encipher ends with, 0xC6EF3720 after wrapping at 32 bits, and
        // undoes its steps backwards: right first, then the constant, then left.
        uint32_t total = 0x9E3779B9U * 32U;
        for (int round = 0; round < 32; ++round) {
            right -= (((left << 4) ^ (left >> 5)) + left) ^ (total + key[(total >> 11) & 3]);
            total -= 0x9E3779B9;
            left -= (((right << 4) ^ (right >> 5)) + right) ^ (total + key[total & 3]);
        }
        putWord(blocks, at, left);
        putWord(blocks, at + 4, right);
    }
}

// Reduces both sums at each byte, so neither can overflow. The single byte 97 makes both 98 and
// gives 0x00620062; no bytes give 1.
uint32_t GameFrameCodec::adler32(std::string_view bytes)
{
    constexpr uint32_t kModulus = 65521;
    uint32_t low = 1;
    uint32_t high = 0;
    for (const char byte : bytes) {
        low = (low + static_cast<uint8_t>(byte)) % kModulus;
        high = (high + low) % kModulus;
    }
    return high << 16 | low;
}

std::string GameFrameCodec::compress(std::string_view payload, PeerCompression compression)
{
    if (compression == PeerCompression::WholeStream) {
        z_stream stream{};
        startRawDeflate(stream);
        std::string output = runDeflate(stream, payload, Z_FINISH);
        deflateEnd(&stream);
        return output;
    }
    // Created at the first sync message and then kept, because later messages may refer back to
    // data in earlier ones.
    if (!m_syncDeflater)
        m_syncDeflater = std::make_unique<SyncDeflater>();
    std::string output = runDeflate(m_syncDeflater->stream, payload, Z_SYNC_FLUSH);
    if (compression == PeerCompression::SyncFlushWithoutTail) {
        if (!output.ends_with(kSyncTail))
            throw std::runtime_error("a sync flush without its tail");
        output.resize(output.size() - kSyncTail.size());
    }
    return output;
}

std::string GameFrameCodec::encode(std::string_view payload, PeerCompression compression, FrameFault fault)
{
    const bool newFraming = m_framing.generation == GameFraming::Generation::New;
    if (fault == FrameFault::ZeroLength)
        return newFraming ? littleEndian(0, 2) + littleEndian(m_serverSequence++, 4) : littleEndian(0, 2);
    if (fault == FrameFault::LengthBeyondRoom)
        return newFraming ? littleEndian(8192, 2) : littleEndian(0xFFFF, 2);

    std::string body(payload);
    const bool compressed = compression != PeerCompression::None;
    if (compressed) {
        if (!m_framing.sequenced)
            refuse("only a sequence number can mark a compressed payload");
        if (fault == FrameFault::InflatedBeyondBuffer)
            body.assign(65537, 'x');
        body = compress(body, compression);
        if (fault == FrameFault::CorruptDeflate)
            body[0] = static_cast<char>(0xFF);
    } else if (fault == FrameFault::InflatedBeyondBuffer || fault == FrameFault::CorruptDeflate) {
        refuse("a deflate fault needs a compressed payload");
    }

    std::string blocks;
    if (newFraming) {
        // Count byte, body and padding must fill whole blocks: a body of 10 bytes gets 7 - 2 = 5
        // bytes of padding, and 1 + 10 + 5 = 16.
        const size_t padding = 7 - body.size() % 8;
        blocks = static_cast<char>(padding) + body + std::string(padding, '\0');
        if (fault == FrameFault::InnerLengthBeyondBody) {
            if (blocks.size() > 0xFF)
                refuse("a padding count beyond the body needs a body of at most 255 bytes");
            blocks[0] = static_cast<char>(blocks.size());
        }
    } else if (m_framing.xtea) {
        blocks = littleEndian(static_cast<uint32_t>(body.size()), 2) + body;
        blocks.append((8 - blocks.size() % 8) % 8, '\0');
        // An inner length of size - 1, added to its own two bytes, ends one byte past the blocks.
        if (fault == FrameFault::InnerLengthBeyondBody)
            blocks.replace(0, 2, littleEndian(static_cast<uint32_t>(blocks.size() - 1), 2));
    } else {
        if (fault == FrameFault::InnerLengthBeyondBody)
            refuse("an inner length needs XTEA in the old framing");
        blocks = body;
    }
    if (m_framing.xtea)
        encipher(blocks, m_framing.key);
    if (fault == FrameFault::RaggedBlocks) {
        if (newFraming || !m_framing.xtea)
            refuse("ragged blocks need the old framing with XTEA");
        blocks += "\x01\x02\x03";
    }

    std::string word;
    if (m_framing.sequenced) {
        // The top bit marks compression, so number 5 on a compressed payload is written as
        // 0x80000005.
        word = littleEndian(m_serverSequence++ | (compressed ? kCompressedMark : 0), 4);
    } else if (m_framing.checksum) {
        // Taken over the blocks after enciphering and after any ragged bytes, since the receiving
        // side checks it before deciphering.
        word = littleEndian(adler32(blocks) ^ (fault == FrameFault::BadChecksum ? 1 : 0), 4);
    } else if (newFraming) {
        // The size rule counts a word whatever the switches.
        word = littleEndian(0, 4);
    }
    // Without this, a framing that writes no checksum would return a sound frame where a broken
    // one was asked for.
    if (fault == FrameFault::BadChecksum && (m_framing.sequenced || !m_framing.checksum))
        refuse("a bad checksum needs the checksum without the sequence number");

    const std::string frame = word + blocks;
    if (newFraming)
        return littleEndian(static_cast<uint32_t>(blocks.size() / 8), 2) + frame;
    if (frame.size() > 0xFFFF)
        refuse("an old frame holds at most 65,535 bytes");
    return littleEndian(static_cast<uint32_t>(frame.size()), 2) + frame;
}

// Goes through encode, so in a sequenced framing it uses up a number like any sent frame. Six
// bytes are the size field and the word, two the size field alone.
std::string GameFrameCodec::encodeAsHandedOn(std::string_view payload)
{
    const bool word = m_framing.generation == GameFraming::Generation::New || m_framing.sequenced || m_framing.checksum;
    return encode(payload).substr(word ? 6 : 2);
}

// Leaves the stream untouched until the whole frame is there. The new framing counts blocks
// without the word, so a field of 3 means 3 * 8 + 4 = 28 bytes after it. An empty payload can also
// stand for a body that could not be decoded; problems() tells the two apart.
std::optional<std::string> GameFrameCodec::takeClientFrame(std::string& stream)
{
    if (stream.size() < 2)
        return std::nullopt;
    const uint16_t field = halfAt(stream, 0);
    const size_t size = m_framing.generation == GameFraming::Generation::New ? size_t{field} * 8 + 4 : field;
    if (stream.size() < 2 + size)
        return std::nullopt;
    std::string body = stream.substr(2, size);
    stream.erase(0, 2 + size);
    return decodeBody(std::move(body));
}

std::string GameFrameCodec::decodeBody(std::string body)
{
    const bool newFraming = m_framing.generation == GameFraming::Generation::New;
    if (newFraming || m_framing.sequenced || m_framing.checksum) {
        if (body.size() < 4) {
            m_problems.push_back(fmt::format("a frame of {} bytes has no room for its word", body.size()));
            return {};
        }
        const uint32_t word = wordAt(body, 0);
        body.erase(0, 4);
        if (m_framing.sequenced) {
            // The expected number goes up by one whatever arrived: if 5 comes where 3 is due, the
            // next frame is held against 4.
            if (word != m_expectedClientSequence)
                m_problems.push_back(fmt::format("sequence number {} where {} was expected", word, m_expectedClientSequence));
            ++m_expectedClientSequence;
        } else if (m_framing.checksum && word != adler32(body)) {
            m_problems.push_back(fmt::format("checksum {:08x} where {:08x} was expected", word, adler32(body)));
        }
    }
    if (!newFraming && !m_framing.xtea)
        return body;

    if (body.empty() || body.size() % 8 != 0) {
        m_problems.push_back(fmt::format("a body of {} bytes is no whole number of blocks", body.size()));
        return {};
    }
    if (m_framing.xtea)
        decipher(body, m_framing.key);
    size_t payloadStart = 0;
    size_t payloadSize = 0;
    if (newFraming) {
        const size_t padding = static_cast<uint8_t>(body[0]);
        if (padding + 1 > body.size()) {
            m_problems.push_back(fmt::format("a padding count of {} in {} bytes", padding, body.size()));
            return {};
        }
        payloadStart = 1;
        payloadSize = body.size() - 1 - padding;
        // In whole blocks this catches counts of 8 or more: 13 in 16 bytes leaves a payload of 2,
        // which needs only 5. The payload is still returned.
        if (padding != 7 - payloadSize % 8)
            m_problems.push_back(fmt::format("a padding count of {} for a payload of {} bytes", padding, payloadSize));
    } else {
        payloadStart = 2;
        payloadSize = halfAt(body, 0);
        // The first test must come first, or the unsigned subtraction would wrap. An inner length
        // of 10 in 16 bytes leaves 4 of padding and passes; in 24 bytes it leaves 12, more than
        // filling a block can need.
        if (payloadSize + 2 > body.size() || body.size() - 2 - payloadSize >= 8) {
            m_problems.push_back(fmt::format("an inner length of {} in {} bytes", payloadSize, body.size()));
            return {};
        }
    }
    if (!allZero(std::string_view(body).substr(payloadStart + payloadSize)))
        m_problems.push_back("padding that is not zero");
    return body.substr(payloadStart, payloadSize);
}
