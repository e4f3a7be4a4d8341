#pragma once

#include <framework/core/color.h>
#include <framework/graphics/text/bitmapfont.h>

#include <cstddef>
#include <string>
#include <string_view>

// The colour markup of talk texts, "{text, colour}": the text shows in the
// colour (a colour text; one it does not describe is white), the rest in
// the base colour. Inside a coloured text, "[text-event]...[/text-event]"
// shows its content without a leading byte 1.
//
// The scanner is linear in the text's length, whatever the server sends.
struct ColoredText
{
    // What is shown: every segment's text, markup removed.
    std::string plain;
    // The colour of each segment from its first byte; empty without markup.
    TextColors colors;
};

ColoredText parseColorMarkup(std::string_view text, const Color& base);
