#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Decodes a sprite-sheet file: a skipped prefix (zero bytes and one non-zero
// byte, 4 bytes, a variable-length integer), the 13-byte header of the LZMA
// alone format, and a raw LZMA1 stream ending with its end marker, holding a
// 384 x 384 BMP of 32 bits a pixel (B, G, R, A, bottom row first).
//
// Answers the sheet's pixels as RGBA rows, top row first, with magenta
// (R 255, G 0, B 255, any alpha) made fully transparent. Throws
// stdext::exception for a file that is cut, corrupt or too short; it never
// reads or writes outside its buffers. The decoder's output goes to a
// buffer of the calling thread, so sheets decode on several threads at once.
std::unique_ptr<uint8_t[]> decodeSpriteSheet(const uint8_t* data, size_t size);
