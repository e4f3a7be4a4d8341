#pragma once

#include "paintershaderprogram.h"

#include <string>

// The multi-textures of shader programs as the texture manager holds them:
// a cached image file, smooth and repeating, uploaded at once. Main thread,
// where programs add their multi-textures; a file that gives no texture is
// logged by the texture manager and answers null.
TexturePtr loadMultiTextureFromTextureManager(const std::string& file);
