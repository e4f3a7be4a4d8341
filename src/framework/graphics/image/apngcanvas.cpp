/*
 * Composes animation frames in RGBA buffers of the full canvas size. The decoder appends a blank
 * or copied frame, draws rows into it with writePixels or through pixelAt, and finally takes all
 * buffers out. Indexes and regions are not checked here, so callers must keep them inside the
 * canvas.
 */
#include "apngcanvas.h"

#include <algorithm>
#include <cstring>

namespace {

// Source over destination in integers: the result's alpha covers what
// either lets through, and each colour is the two weighted by how much of
// it shows.
void blendOver(uint8_t* destination, const uint8_t* source)
{
    const uint32_t sourceAlpha = source[3];
    if (sourceAlpha == 0)
        return;
    const uint32_t destinationAlpha = destination[3];
    // An opaque source hides the destination and a transparent destination adds nothing, so the
    // pixel is copied exactly.
    if (sourceAlpha == 255 || destinationAlpha == 0) {
        std::memcpy(destination, source, 4);
        return;
    }
    const uint32_t sourceWeight = sourceAlpha * 255;
    const uint32_t destinationWeight = (255 - sourceAlpha) * destinationAlpha;
    // Equals the sum of both weights, so a colour cannot exceed 255. Two alphas of 128 give 32640
    // + 16256 = 48896, and an alpha of 191.
    const uint32_t total = 255 * 255 - (255 - sourceAlpha) * (255 - destinationAlpha);
    for (int channel = 0; channel < 3; ++channel)
        destination[channel] = static_cast<uint8_t>((source[channel] * sourceWeight + destination[channel] * destinationWeight) / total);
    destination[3] = static_cast<uint8_t>(total / 255);
}

}

void ApngCanvas::addCopyOfFrame(size_t index)
{
    // A copy first: the frame list may move when it grows.
    std::vector<uint8_t> copy = m_frames[index];
    m_frames.push_back(std::move(copy));
}

void ApngCanvas::clearFrame(size_t index)
{
    std::fill(m_frames[index].begin(), m_frames[index].end(), 0);
}

// Goes row by row, because the region may be narrower than the canvas.
void ApngCanvas::clearRegion(size_t index, const ApngFrameControl& region)
{
    for (uint32_t row = 0; row < region.height; ++row)
        std::memset(pixelAt(index, region.x, region.y + row), 0, static_cast<size_t>(region.width) * 4);
}

void ApngCanvas::writePixels(size_t index, uint32_t x, uint32_t y, uint32_t step, const uint8_t* rgba, uint32_t count, ApngBlend blend)
{
    uint8_t* destination = pixelAt(index, x, y);
    const size_t stride = static_cast<size_t>(step) * 4;
    // Adjacent pixels that simply replace can be copied in one go.
    if (blend == ApngBlend::Source && step == 1) {
        std::memcpy(destination, rgba, static_cast<size_t>(count) * 4);
        return;
    }
    for (uint32_t i = 0; i < count; ++i, destination += stride, rgba += 4) {
        if (blend == ApngBlend::Source)
            std::memcpy(destination, rgba, 4);
        else
            blendOver(destination, rgba);
    }
}
