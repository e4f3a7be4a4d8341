// The PNG and APNG decoder over arbitrary bytes: it must refuse or decode,
// and whatever it decodes must be whole frames of the announced size.
//
// Seeds: files of PngSuite (see tests/data/pngsuite/LICENSE) and two small
// animations.
#include <framework/core/logger.h>
#include <framework/graphics/image/apngdecoder.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <zlib.h>

namespace {

uint32_t loadU32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// A mutated chunk almost never keeps its CRC, so the bytes are decoded a
// second time with every CRC made right: that run reaches the code behind
// the chunk checks.
std::vector<uint8_t> withFixedCrcs(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> fixed(data, data + size);
    for (size_t offset = 8; offset + 12 <= size;) {
        const uint32_t length = loadU32(&fixed[offset]);
        if (length > size - offset - 12)
            break;
        const uLong crc = crc32(0L, &fixed[offset + 4], length + 4);
        for (int i = 0; i < 4; ++i)
            fixed[offset + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        offset += 12 + size_t{length};
    }
    return fixed;
}

void decode(std::span<const uint8_t> bytes)
{
    ApngData decoded;
    if (loadApng(bytes, decoded, "fuzz") != ApngStatus::Decoded)
        return;
    const size_t frameBytes = size_t{decoded.width} * decoded.height * 4;
    if (decoded.frames.empty() || decoded.frames.size() < decoded.lastFrame)
        __builtin_trap();
    for (const auto& frame : decoded.frames)
        if (frame.size() != frameBytes)
            __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Refusals are logged as errors; printing each would swamp the run.
    static const bool quiet = [] {
        g_logger.setLevel(Fw::LogFatal);
        return true;
    }();
    (void)quiet;

    decode(std::span(data, size));
    decode(withFixedCrcs(data, size));
    return 0;
}
