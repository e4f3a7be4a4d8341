#pragma once

#include <cstdint>
#include <iosfwd>

// The PNG writer: width x height 8-bit RGBA pixels (channels must be 4),
// rows top to bottom, become a PNG of IHDR, IDAT and IEND chunks. The image
// data is compressed twice at the highest level, unfiltered and with a filter
// chosen per row, and the smaller result is written.
//
// Answers false, writing nothing, when the size is empty or too large, the
// channel count is not 4 or memory runs out; errors of the stream itself are
// left in its state for the caller.
bool savePng(std::ostream& out, uint32_t width, uint32_t height, int channels, const uint8_t* pixels);
