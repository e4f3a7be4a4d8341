#pragma once

#include <string>
#include <string_view>
#include <vector>

class Color;

// How the TrueType loader names its files and the fonts it makes of them.
namespace ttfnames {

// The file name with ".ttf" appended, unless it ends in ".ttf" or ".otf" in
// any letter case.
std::string withFontExtension(std::string_view file);

// Where a font file of that name is looked for, in order: the name itself,
// then in "/data/fonts/ttf/" and "data/fonts/ttf/". A name from the root is
// its only candidate.
std::vector<std::string> candidatePaths(const std::string& name);

// "<stem>_<size>", and with a stroke "_s<width>_<rrggbbaa>": the stem is the
// file name cut before its first '.' and then after its last '/' or '\', so
// the same file at another size or stroke is another font.
std::string fontName(std::string_view file, int pixelSize, int strokeWidth, const Color& strokeColor);

}
