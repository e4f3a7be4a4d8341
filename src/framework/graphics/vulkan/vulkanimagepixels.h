#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class Image;

// The image's pixels as tightly packed RGBA: 4-byte pixels as they are,
// 3-byte ones with alpha 255; nothing for any other pixel size.
std::optional<std::vector<uint8_t>> rgbaPixelsOf(const Image& image);
