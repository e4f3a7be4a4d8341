#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What becomes of a frame's region before the next frame is drawn.
enum class ApngDispose : uint8_t {
    None = 0,
    // Cleared to transparent black.
    Background = 1,
    // Back to what it was before the frame was drawn.
    Previous = 2,
};

// How a frame's pixels meet the canvas.
enum class ApngBlend : uint8_t {
    Source = 0,
    Over = 1,
};

// Where a frame goes on the canvas and how it is drawn and disposed of.
struct ApngFrameControl
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint16_t delay = 0;
    ApngDispose dispose = ApngDispose::None;
    ApngBlend blend = ApngBlend::Source;
};

// The fully composed RGBA frames of an animation, one buffer of the canvas
// size each. A frame starts as a copy of the one before it (or transparent
// black for the first) and is drawn on in place.
class ApngCanvas
{
public:
    ApngCanvas(uint32_t width, uint32_t height) : m_width(width), m_height(height) {}

    void reserveFrames(size_t count) { m_frames.reserve(count); }
    size_t frameCount() const { return m_frames.size(); }

    void addBlankFrame() { m_frames.emplace_back(frameBytes()); }
    void addCopyOfFrame(size_t index);
    void clearFrame(size_t index);
    void clearRegion(size_t index, const ApngFrameControl& region);

    // The pixel (x, y) of the frame, with the rest of its row after it.
    uint8_t* pixelAt(size_t index, uint32_t x, uint32_t y) { return m_frames[index].data() + (static_cast<size_t>(y) * m_width + x) * 4; }

    // Writes count RGBA pixels into the frame's row y, from column x on and
    // every step columns, replacing the pixels there or blending over them.
    void writePixels(size_t index, uint32_t x, uint32_t y, uint32_t step, const uint8_t* rgba, uint32_t count, ApngBlend blend);

    std::vector<std::vector<uint8_t>> takeFrames() { return std::move(m_frames); }

private:
    size_t frameBytes() const { return static_cast<size_t>(m_width) * m_height * 4; }

    uint32_t m_width;
    uint32_t m_height;
    std::vector<std::vector<uint8_t>> m_frames;
};
