// The text style properties: first the TrueType font with its stroke, then
// the text, its layout and its wrapping, each pass in document order.

#include "textstyleapplier.h"

#include "stylepasskeys.h"

#include <framework/ui/uitranslator.h>
#include <framework/ui/widget/uiwidget.h>

#include <framework/core/cast.h>
#include <framework/core/logger.h>
#include <framework/core/string.h>
#include <framework/resources/zbmlnode.h>

#include <sstream>

namespace widgettextstyle {
namespace {

int channelByte(float channel)
{
    // Used for the log line: 1.0 becomes 255 and 0.5 becomes 127, as the cast cuts the fraction.
    // The mask keeps the low eight bits, so 2.0 would show as 254.
    return static_cast<int>(channel * 255.0f) & 0xff;
}

// "<width> <colour>": a width that does not read is 0; the colour is kept
// when none follows.
void readStroke(const std::string& value, int& width, Color& color)
{
    // "2 #ff0000" gives width 2 and that colour; "red" fails as a number, so the width is 0 and
    // the whole text is the colour; "2" alone changes the width and leaves the colour.
    std::istringstream in(value);
    if (!(in >> width))
        width = 0;
    // Needed because a failed read, or one that met the end of the text, leaves the stream in a
    // state in which getline would read nothing.
    in.clear();
    std::string rest;
    std::getline(in, rest);
    stdext::trim(rest);
    if (!rest.empty())
        color = Color(rest);
}

// Compared exactly, case included: "Break-All" gives 0, as unknown text does.
uint32_t wordBreakOf(std::string_view value)
{
    if (value == "break-all")
        return 1;
    if (value == "keep-all")
        return 2;
    return 0;
}

uint32_t overflowWrapOf(std::string_view value)
{
    if (value == "anywhere")
        return 2;
    if (value == "break-word")
        return 1;
    return 0;
}

uint32_t hyphensOf(std::string_view value)
{
    if (value == "none")
        return 0;
    if (value == "auto")
        return 2;
    // Unlike in the two readers above, the fallback is 1, since 0 is taken by "none".
    return 1;
}

// Whether the tag may be one of the second pass's names: most properties of
// a style are other parsers', and are passed over with one or two compares.
bool mayNameTextProperty(std::string_view tag)
{
    // The prefixes have no hyphen, because "text" and "font" are keys themselves. Other parsers'
    // keys that share a prefix, such as "text-draw-order", pass too and then match no branch.
    return tag.starts_with("text") || tag.starts_with("font") || tag == "word-break" || tag == "overflow-wrap" || tag == "hyphens";
}

// The first pass's names.
bool mayNameFontProperty(std::string_view tag)
{
    return tag.starts_with("ttf-") || tag == "stroke";
}

}
}

bool mayNameTextStyleKey(std::string_view tag)
{
    return widgettextstyle::mayNameFontProperty(tag) || widgettextstyle::mayNameTextProperty(tag);
}

void TextStyleApplier::apply(const ZBMLNodePtr& styleNode)
{
    // These values apply when a style names a font and nothing more. setTTFFont takes all four
    // together, so the loop just gathers them, and it doesn't matter whether the font, its size or
    // its stroke comes first.
    int ttfSize = 12;
    int strokeWidth = 0;
    Color strokeColor = Color::black;
    std::string ttfPath;
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        // A view, so that each compare checks the length before the bytes.
        const std::string_view tag = node->tag();
        if (!widgettextstyle::mayNameFontProperty(tag))
            continue;
        // The stroke keys overwrite one another in document order: "stroke" with "2 red" and then
        // "ttf-stroke-width" with 3 give width 3 in red.
        if (tag == "ttf-font-size")
            ttfSize = node->value<int>();
        else if (tag == "ttf-font")
            ttfPath = node->value<std::string>();
        else if (tag == "ttf-stroke" || tag == "stroke")
            widgettextstyle::readStroke(node->value<std::string>(), strokeWidth, strokeColor);
        else if (tag == "ttf-stroke-width")
            strokeWidth = node->value<int>();
        else if (tag == "ttf-stroke-color")
            strokeColor = Color(node->value<std::string>());
    }
    // Size or stroke keys without "ttf-font" have no effect, since there is no font to set them
    // with.
    if (!ttfPath.empty()) {
        g_logger.debug(fmt::format("ParseTextStyle: setting TTF font '{}' size {} stroke {} rgba({},{},{},{})", ttfPath, ttfSize, strokeWidth,
            widgettextstyle::channelByte(strokeColor.rF()), widgettextstyle::channelByte(strokeColor.gF()),
            widgettextstyle::channelByte(strokeColor.bF()), widgettextstyle::channelByte(strokeColor.aF())));
        m_widget.setTTFFont(ttfPath, ttfSize, strokeWidth, strokeColor);
    }

    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        // A view, so that each compare checks the length before the bytes.
        const std::string_view tag = node->tag();
        if (!widgettextstyle::mayNameTextProperty(tag))
            continue;
        if (tag == "text") {
            m_widget.setText(node->value<std::string>());
        } else if (tag == "text-align") {
            m_widget.setTextAlign(Fw::parseAlignment(node->value<std::string>()));
        } else if (tag == "text-offset") {
            m_widget.setTextOffset(node->value<Point>());
        } else if (tag == "text-wrap") {
            m_widget.setTextWrap(node->value<bool>());
        } else if (tag == "text-auto-resize") {
            m_widget.setTextAutoResize(node->value<bool>());
        } else if (tag == "text-horizontal-auto-resize") {
            m_widget.setTextHorizontalAutoResize(node->value<bool>());
        } else if (tag == "text-vertical-auto-resize") {
            m_widget.setTextVerticalAutoResize(node->value<bool>());
        } else if (tag == "text-only-upper-case") {
            m_widget.setTextOnlyUpperCase(node->value<bool>());
        } else if (tag == "font") {
            // A TrueType font takes precedence over "font", even when "font" comes later in the
            // style: the first loop has already settled ttfPath.
            if (ttfPath.empty())
                m_widget.setFont(node->value<std::string>());
        } else if (tag == "font-scale") {
            m_widget.setFontScale(node->value<float>());
        } else if (tag == "font-size") {
            // "font-size" is turned into a scale of a tenth: 15 gives 1.5. Zero and negative sizes
            // are ignored. It shares its setter with "font-scale", so the later of the two keys
            // stands.
            const int64_t size = stdext::stringToRoundedInt(node->value<std::string>());
            if (size > 0)
                m_widget.setFontScale(static_cast<float>(static_cast<double>(size) * 0.1));
        } else if (tag == "word-break") {
            // The three wrapping options live in one value, so it is read, changed in one field
            // and written back; starting from a new one would lose what the other two keys had
            // set.
            TextWrapOptions options = m_widget.getTextWrapOptions();
            options.wordBreak = static_cast<WordBreak>(widgettextstyle::wordBreakOf(node->value<std::string>()));
            m_widget.setTextWrapOptions(options);
        } else if (tag == "overflow-wrap") {
            TextWrapOptions options = m_widget.getTextWrapOptions();
            options.overflowWrap = static_cast<OverflowWrap>(widgettextstyle::overflowWrapOf(node->value<std::string>()));
            m_widget.setTextWrapOptions(options);
        } else if (tag == "hyphens") {
            TextWrapOptions options = m_widget.getTextWrapOptions();
            options.hyphens = static_cast<Hyphens>(widgettextstyle::hyphensOf(node->value<std::string>()));
            m_widget.setTextWrapOptions(options);
        } else if (tag == "text-lang") {
            m_widget.setTextLanguage(node->value<std::string>());
        } else if (tag == "text-overflow-length") {
            m_widget.setTextOverflowLength(node->value<uint16_t>());
        } else if (tag == "text-overflow-character") {
            m_widget.setTextOverflowCharacter(node->value<std::string>());
        }
    }
}
