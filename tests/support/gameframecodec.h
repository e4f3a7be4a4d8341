#pragma once

// A game server's side of the message framing, for tests: encodes the
// frames a server sends and decodes the frames the client sends, in both
// generations. Written apart from the client's framing, with its own XTEA
// and Adler-32, so that a mistake in one is not shared by the other; only
// the compression is zlib's.
//
// Encoding can break a frame on purpose (FrameFault) to check that the
// client refuses it. Decoding checks what this client must send: the
// sequence numbers 0, 1, 2, ..., the checksum, zero padding; a frame that
// breaks a rule is still taken, and the rule is noted in problems().

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GameFraming
{
    enum class Generation {
        // Before client version 1405.
        Old,
        New,
    };

    Generation generation = Generation::Old;
    bool checksum = false;
    bool sequenced = false;
    bool xtea = false;
    std::array<uint32_t, 4> key{};
};

enum class PeerCompression {
    None,
    // Each message one whole raw-deflate stream.
    WholeStream,
    // All messages one raw-deflate stream, each ending in a sync flush.
    SyncFlush,
    // As SyncFlush, with the flush's last four bytes (00 00 FF FF) left out.
    SyncFlushWithoutTail,
};

enum class FrameFault {
    None,
    // A size field of 0 (in the new framing: no blocks).
    ZeroLength,
    // The Adler-32 word off by one bit; needs the checksum without the sequence.
    BadChecksum,
    // Three bytes more after the enciphered blocks, counted by the length;
    // the old framing with XTEA only.
    RaggedBlocks,
    // An inner length (or padding count) larger than the deciphered body.
    InnerLengthBeyondBody,
    // Compressed data whose first block has the reserved type.
    CorruptDeflate,
    // In place of the payload, 65,537 bytes that inflate beyond any buffer.
    InflatedBeyondBuffer,
    // A size field larger than a message can hold: 65,535 bytes, or 8192
    // blocks (65,540 bytes, beyond 16 bits).
    LengthBeyondRoom,
};

class GameFrameCodec
{
public:
    explicit GameFrameCodec(GameFraming framing);
    ~GameFrameCodec();
    GameFrameCodec(const GameFrameCodec&) = delete;
    GameFrameCodec& operator=(const GameFrameCodec&) = delete;

    // One whole server frame. Throws std::logic_error for a compression or
    // a fault that this framing cannot carry.
    std::string encode(std::string_view payload, PeerCompression compression = PeerCompression::None, FrameFault fault = FrameFault::None);
    // What the client's framing hands on of that frame while its XTEA is
    // still off: the body without the size field and the word. In the new
    // framing that keeps the padding count in front and the padding after.
    std::string encodeAsHandedOn(std::string_view payload);

    // Takes the first whole client frame off the front of `stream`: its
    // payload, or nothing while the frame has not fully arrived.
    std::optional<std::string> takeClientFrame(std::string& stream);
    const std::vector<std::string>& problems() const { return m_problems; }
    // The framing of both directions, which a login switches as it goes.
    GameFraming& framing() { return m_framing; }

    // The peer's own cipher and checksum, for building frames by hand.
    static void encipher(std::string& blocks, const std::array<uint32_t, 4>& key);
    static void decipher(std::string& blocks, const std::array<uint32_t, 4>& key);
    static uint32_t adler32(std::string_view bytes);

private:
    struct SyncDeflater;

    std::string compress(std::string_view payload, PeerCompression compression);
    std::string decodeBody(std::string body);

    GameFraming m_framing;
    uint32_t m_serverSequence = 0;
    uint32_t m_expectedClientSequence = 0;
    std::unique_ptr<SyncDeflater> m_syncDeflater;
    std::vector<std::string> m_problems;
};
