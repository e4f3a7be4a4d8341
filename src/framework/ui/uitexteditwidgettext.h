#pragma once

// FIXME: the widget's own text (its model, font, text offset, wrap options,
// glyph positions and colour spans, with setText and the text switches)
// comes with the widget text work. Until it lands the editor keeps these
// itself, read and written only through UITextEdit's text accessors, so that
// moving onto the widget's own is a change of those accessors alone.

#include <framework/core/point.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/textwrapoptions.h>

#include <string>
#include <vector>

struct TextEditWidgetText
{
    std::string text;
    BitmapFontPtr font;
    Point textOffset;
    TextWrapOptions wrapOptions;
    std::vector<Point> glyphsPositions;
    // Colours by text position, and the same by displayed position.
    TextColors coloredTextSpans;
    TextColors drawnColoredTextSpans;
};
