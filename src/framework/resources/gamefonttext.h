#pragma once

#include <framework/core/color.h>

#include <optional>
#include <string>

// A font text of the game configuration is a font name, or a TrueType font
// written as "file|size[|stroke width[|stroke colour]]".
struct TrueTypeFontRequest
{
    std::string file;
    int size = 0;
    int strokeWidth = 0;
    Color strokeColor = Color::black;
};

// The TrueType font the text asks for; nothing for a font name and for a
// text that cannot be read as one (logged at debug level). A stroke width
// that does not read, or is negative, means no stroke; a stroke colour that
// does not read, black.
std::optional<TrueTypeFontRequest> parseTrueTypeFontText(const std::string& text);
