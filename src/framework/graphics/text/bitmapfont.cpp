/*
 * Lays out byte texts as pen positions and turns them into glyph quads clipped to a screen
 * rectangle. calculateGlyphsPositions comes first: drawText calls it on the thread's scratch
 * vector, while the two fill methods take positions and a box size computed earlier, which must
 * stem from the same text and alignment. Lines are aligned against the widest line during layout,
 * and alignmentShift then places the whole box in the rectangle. Both paths clip through
 * clipGlyph, but only the fill methods move the source into the texture atlas themselves.
 */
#include "bitmapfont.h"

#include "textwrapper.h"
#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/texturedrawtarget.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>

namespace {

// Layout runs on several threads at once; each keeps its own scratch.
thread_local std::vector<Point> t_glyphsPositions;
thread_local std::vector<int> t_lineWidths;

constexpr size_t kMinimumPositionsCapacity = 1024;
constexpr uint8_t kFirstPrintable = 32;

bool hasFlag(Fw::AlignmentFlag align, Fw::AlignmentFlag flag)
{
    return (align & flag) != 0;
}

const AtlasRegion* atlasRegionOf(const Texture& texture)
{
    // Null leaves the source coordinates relative to the font's own texture.
    return g_textureDrawTarget ? g_textureDrawTarget->getAtlasRegion(texture) : nullptr;
}

}

BitmapFont::BitmapFont(std::string name) : m_name(std::move(name)) {}

// Works in two passes: the first measures the lines, the second moves the pen. The second needs
// the widths beforehand, as a centred or right-aligned line starts at a place that depends on the
// widest one.
void BitmapFont::calculateGlyphsPositions(
    std::string_view text, Fw::AlignmentFlag align, std::vector<Point>& glyphsPositions, Size* textBoxSize) const
{
    const size_t length = text.size();
    if (textBoxSize && length == 0) {
        *textBoxSize = Size(0, m_yOffset + m_glyphHeight);
        return;
    }
    // The entries of bytes below 32 keep whatever an earlier text left there, so readers must skip
    // those bytes as the drawing loops do. Reserving at least 1024 entries spares the scratch
    // vector repeated growth over short texts.
    if (glyphsPositions.size() < length) {
        if (glyphsPositions.capacity() < length)
            glyphsPositions.reserve(std::max(length, kMinimumPositionsCapacity));
        glyphsPositions.resize(length);
    }

    const bool alignsLines = hasFlag(align, Fw::AlignRight) || hasFlag(align, Fw::AlignHorizontalCenter);
    int maxLineWidth = 0;
    std::vector<int>& lineWidths = t_lineWidths;
    // When this is skipped, the scratch still holds the widths of an earlier text; lineStart then
    // returns 0 without reading them.
    if (textBoxSize || alignsLines) {
        lineWidths.assign(1, 0);
        for (size_t i = 0; i < length; ++i) {
            const auto glyph = static_cast<uint8_t>(text[i]);
            if (glyph == '\n') {
                lineWidths.push_back(0);
            } else if (glyph >= kFirstPrintable) {
                lineWidths.back() += m_glyphsAdvance[glyph];
                // Spacing counts only between glyphs: three advances of 6 with a spacing of 1
                // measure 20, not 21.
                if (i + 1 < length && text[i + 1] != '\n')
                    lineWidths.back() += m_glyphSpacing.width;
            }
        }
        maxLineWidth = *std::ranges::max_element(lineWidths);
    }

    const auto lineStart = [&](size_t line) {
        if (hasFlag(align, Fw::AlignRight))
            return maxLineWidth - lineWidths[line];
        if (hasFlag(align, Fw::AlignHorizontalCenter))
            return (maxLineWidth - lineWidths[line]) / 2;
        return 0;
    };
    Point pen;
    size_t line = 0;
    for (size_t i = 0; i < length; ++i) {
        const auto glyph = static_cast<uint8_t>(text[i]);
        if (glyph == '\n') {
            pen.y += m_glyphHeight + m_glyphSpacing.height;
            ++line;
        }
        // The line number has already moved on here, so a text that opens with a newline takes the
        // start of its second line.
        if (i == 0 || glyph == '\n')
            pen.x = lineStart(line);
        if (glyph >= kFirstPrintable) {
            glyphsPositions[i] = pen;
            pen.x += m_glyphsAdvance[glyph] + m_glyphSpacing.width;
        }
    }

    // The pen's y adds the lines below the first: a glyph height of 10, a line spacing of 2 and a
    // y offset of 1 give two lines a height of 23.
    if (textBoxSize)
        *textBoxSize = Size(maxLineWidth, m_yOffset + m_glyphHeight + pen.y);
}

Size BitmapFont::getTextSize(std::string_view text) const
{
    Size size;
    // Any alignment would give the same size, since it moves lines only within the widest one. The
    // call overwrites the thread's scratch positions.
    calculateGlyphsPositions(text, Fw::AlignTopLeft, t_glyphsPositions, &size);
    return size;
}

// The shift is negative when the text is larger than the rectangle: 140 pixels centred in 100
// start at -20, and clipping then trims both sides.
Point BitmapFont::alignmentShift(const Size& textBoxSize, Fw::AlignmentFlag align, const Rect& screenCoords)
{
    Point shift;
    if (hasFlag(align, Fw::AlignBottom))
        shift.y = screenCoords.height() - textBoxSize.height;
    else if (hasFlag(align, Fw::AlignVerticalCenter))
        shift.y = (screenCoords.height() - textBoxSize.height) / 2;
    if (hasFlag(align, Fw::AlignRight))
        shift.x = screenCoords.width() - textBoxSize.width;
    else if (hasFlag(align, Fw::AlignHorizontalCenter))
        shift.x = (screenCoords.width() - textBoxSize.width) / 2;
    return shift;
}

bool BitmapFont::clipGlyph(uint8_t glyph, const Point& position, const Point& shift, const Rect& screenCoords, Rect& dest, Rect& src) const
{
    // Glyphs without a picture draw nothing, though layout still moves the pen by their advance.
    const Size& size = m_glyphsSize[glyph];
    if (size.width <= 0 || size.height <= 0)
        return false;
    const Point& offset = m_glyphsOffset[glyph];
    dest =
        Rect(screenCoords.x1 + shift.x + position.x + offset.x, screenCoords.y1 + shift.y + position.y + offset.y, size.width, size.height);
    if (!dest.intersects(screenCoords))
        return false;

    // The box has the glyph's own size, so source and destination are trimmed by the same number
    // of pixels: a box starting at 95 in a rectangle starting at 100 loses 5 from the left of
    // both.
    src = m_glyphsTextureCoords[glyph];
    if (dest.x1 < screenCoords.x1) {
        src.x1 += screenCoords.x1 - dest.x1;
        dest.x1 = screenCoords.x1;
    }
    if (dest.y1 < screenCoords.y1) {
        src.y1 += screenCoords.y1 - dest.y1;
        dest.y1 = screenCoords.y1;
    }
    if (dest.x2 > screenCoords.x2) {
        src.x2 -= dest.x2 - screenCoords.x2;
        dest.x2 = screenCoords.x2;
    }
    if (dest.y2 > screenCoords.y2) {
        src.y2 -= dest.y2 - screenCoords.y2;
        dest.y2 = screenCoords.y2;
    }
    return true;
}

bool BitmapFont::clipTexturedGlyph(
    uint8_t glyph, const Point& position, const Point& shift, const Rect& screenCoords, Rect& dest, Rect& src) const
{
    // A quad without texture coordinates would leave a buffer's texture
    // coordinates shorter than its vertices, and the draw reading past them.
    return clipGlyph(glyph, position, shift, screenCoords, dest, src) && src.isValid();
}

void BitmapFont::drawText(std::string_view text, const Rect& screenCoords, const Color& color, Fw::AlignmentFlag align) const
{
    Size textBoxSize;
    std::vector<Point>& positions = t_glyphsPositions;
    calculateGlyphsPositions(text, align, positions, &textBoxSize);
    if (!screenCoords.isValid() || !m_texture || !g_textureDrawTarget)
        return;

    const Point shift = alignmentShift(textBoxSize, align, screenCoords);
    Rect dest;
    Rect src;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto glyph = static_cast<uint8_t>(text[i]);
        if (glyph >= kFirstPrintable && clipGlyph(glyph, positions[i], shift, screenCoords, dest, src))
            g_textureDrawTarget->addTexturedRect(dest, m_texture, src, color);
    }
}

void BitmapFont::fillTextCoords(CoordsBuffer& coords, std::string_view text, const Size& textBoxSize, Fw::AlignmentFlag align,
    const Rect& screenCoords, const std::vector<Point>& glyphsPositions) const
{
    // Cleared before the checks, so a text that cannot be drawn leaves no old quads behind.
    coords.clear();
    if (!screenCoords.isValid() || !m_texture)
        return;

    const AtlasRegion* region = atlasRegionOf(*m_texture);
    const Point shift = alignmentShift(textBoxSize, align, screenCoords);
    // The positions vector never shrinks and may be longer than the text; the smaller length keeps
    // both reads in bounds.
    const size_t length = std::min(text.size(), glyphsPositions.size());
    Rect dest;
    Rect src;
    for (size_t i = 0; i < length; ++i) {
        const auto glyph = static_cast<uint8_t>(text[i]);
        if (glyph < kFirstPrintable || !clipTexturedGlyph(glyph, glyphsPositions[i], shift, screenCoords, dest, src))
            continue;
        // The quads now hold atlas coordinates and fit only the place the region had when they
        // were filled.
        if (region)
            src.translate(region->x, region->y);
        coords.addRect(dest, src);
    }
}

void BitmapFont::fillTextColorCoords(ColoredTextCoords& colorCoords, std::string_view text, const TextColors& textColors,
    const Size& textBoxSize, Fw::AlignmentFlag align, const Rect& screenCoords, const std::vector<Point>& glyphsPositions) const
{
    colorCoords.clear();
    if (!screenCoords.isValid() || !m_texture)
        return;

    const AtlasRegion* region = atlasRegionOf(*m_texture);
    const Point shift = alignmentShift(textBoxSize, align, screenCoords);
    const size_t length = std::min(text.size(), glyphsPositions.size());
    // Keyed by packed colour, so a text going red, white, red fills two buffers and not three.
    boost::unordered_flat_map<uint32_t, CoordsBufferPtr> buffers;
    size_t span = 0;
    Color color = textColors.empty() ? Color::white : textColors.front().second;
    Rect dest;
    Rect src;
    for (size_t i = 0; i < length; ++i) {
        // Several entries may be passed at one byte: with positions 0, 5 and 5, byte 5 takes the
        // third colour. The first entry's own position is not looked at, so its colour also covers
        // bytes before it.
        while (span + 1 < textColors.size() && static_cast<int>(i) >= textColors[span + 1].first)
            color = textColors[++span].second;
        const auto glyph = static_cast<uint8_t>(text[i]);
        if (glyph < kFirstPrintable || !clipTexturedGlyph(glyph, glyphsPositions[i], shift, screenCoords, dest, src))
            continue;
        if (region)
            src.translate(region->x, region->y);
        CoordsBufferPtr& buffer = buffers[color.rgba()];
        if (!buffer)
            buffer = CoordsBuffer::create();
        buffer->addRect(dest, src);
    }

    // The hash map gives the buffers in no set order, so the list does not follow the order of
    // colours in the text.
    colorCoords.reserve(buffers.size());
    for (auto& [rgba, buffer] : buffers)
        colorCoords.emplace_back(Color(rgba), std::move(buffer));
}

std::string BitmapFont::wrapText(std::string_view text, int maxWidth, const TextWrapOptions& options, TextColors* colors) const
{
    // Without text or a positive width the text comes back unchanged and the colours are left
    // alone.
    if (text.empty() || maxWidth <= 0)
        return std::string(text);
    return TextWrapper(*this, maxWidth, options, colors).wrap(text);
}

int BitmapFont::getGlyphWidthForWrap(uint8_t glyph) const
{
    const int advance = m_glyphsAdvance[glyph];
    return advance > 0 ? advance : m_glyphsSize[glyph].width;
}
