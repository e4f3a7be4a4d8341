#pragma once

#include <string_view>

// Whether a style key may be one that the image pass, or the text passes,
// of a style application read: a style none of whose keys may be is passed
// over by them.
// NOTE: a key has one meaning: a base property ("image-draw-order",
// "text-draw-order") is never a key of these passes, whatever its prefix.
bool mayNameImageStyleKey(std::string_view tag);
bool mayNameTextStyleKey(std::string_view tag);
