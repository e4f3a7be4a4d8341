#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

// The PNG and APNG reader: any colour type, bit depth and interlacing,
// palettes and colour keys, and the APNG frame controls (offsets, dispose
// and blend operations, delays), giving fully composed 8-bit RGBA frames.
//
// Every size a file announces is checked against the bytes it holds and the
// limits below, every chunk against its CRC, and the image data must
// inflate cleanly to the last row: a broken file is refused, never half
// read.
constexpr uint64_t kMaxPngPixels = 16777216;
// An animation beyond either limit shows its default image alone.
constexpr uint32_t kMaxApngFrames = 1024;
constexpr uint64_t kMaxApngPixels = 16777216;

struct ApngData
{
    // RGBA of each composed frame, width * height * 4 bytes, rows top to
    // bottom. A still image has one.
    std::vector<std::vector<uint8_t>> frames;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t firstFrame = 0;
    // The number of frame controls read; frames first to last - 1 make the
    // animation, frame 0 alone a still image.
    uint32_t lastFrame = 0;
    uint8_t bytesPerPixel = 4;
    uint8_t colorType = 6;
    // From the animation control: frames announced and plays (0 = forever).
    uint32_t frameCount = 1;
    uint32_t playCount = 0;
    // Milliseconds per announced frame; empty without an animation control.
    std::vector<uint16_t> delays;
};

enum class ApngStatus {
    Decoded,
    // No PNG signature: the bytes may be another format. Nothing is logged.
    NotPng,
    // A PNG that cannot be read; the reason is logged as an error.
    Broken,
};

// Decodes the file's bytes into result (cleared first). sourceName names
// the file in the error line.
ApngStatus loadApng(std::span<const uint8_t> file, ApngData& result, std::string_view sourceName = "memory");
// The same, over what is left of the stream.
ApngStatus loadApng(std::istream& in, ApngData& result, std::string_view sourceName = "stream");
