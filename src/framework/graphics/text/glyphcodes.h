#pragma once

#include <cstdint>

// The codes whose glyph sizes every font sets itself, whatever it was made
// from: the space advances, delete and line feed take one pixel.
namespace GlyphCode {

constexpr uint8_t LineFeed = 10;
constexpr uint8_t Space = 32;
constexpr uint8_t Delete = 127;

}
