#pragma once

#include <cstdint>

// Source-over of a colour with straight (not premultiplied) alpha onto one
// RGBA pixel of a glyph atlas, as the stroked glyphs are built: the glyph
// goes over its stroke, each with its own coverage as alpha.
void compositeGlyphPixel(uint8_t* rgba, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
