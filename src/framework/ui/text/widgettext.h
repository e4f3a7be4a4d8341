#pragma once

// This folder holds a widget's text: this part (WidgetText), the markup
// reader of coloured and event spans, the maps between text and display
// positions, and the names of the text-event kinds.
//
// A widget's text, the part a widget makes when its text or its font is
// first set: the text itself with its coloured spans and text events, its
// layout (cut, wrapped, laid out per glyph, the widget sized to it), its
// fonts, and the screen areas of the events, which clicks and hovering
// test. A widget without one reads as one that has an empty text
// (WidgetText::none()).
//
// What the drawing walk reads of every widget each frame stays in the
// widget (DrawnText): the text as drawn, its font, and the quads built once
// per screen rect. draw() reads only those on a steady frame, and this part
// when the quads are built again.
//
// Logic thread only, as its widget; draw() runs on the task that records the
// interface pool and writes only the drawing caches.

#include <framework/ui/declarations.h>

#include <framework/core/color.h>
#include <framework/core/const.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/text/textwrapoptions.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BitmapFont;
using BitmapFontPtr = std::shared_ptr<BitmapFont>;
struct AtlasRegion;
// Colours of a text by byte position (see BitmapFont).
using TextColors = std::vector<std::pair<int, Color>>;
using ColoredTextCoords = std::vector<std::pair<Color, CoordsBufferPtr>>;

// A marked span of a widget's text: its byte range and whether it is drawn
// without the dashed underline.
struct TextEvent
{
    std::string text;
    size_t start = 0;
    size_t end = 0;
    bool noUnderline = false;
};

// Where one line of a text event was drawn, edges inclusive.
struct TextEventArea
{
    Rect rect;
    std::string text;
};

// The text as the drawing walk reads it, held in the widget among what the
// walk reads of every widget, in the order it reads them (the colour
// buffers last: only coloured text reads them).
struct DrawnText
{
    explicit DrawnText(BitmapFontPtr defaultFont);
    DrawnText(const DrawnText&) = delete;
    DrawnText& operator=(const DrawnText&) = delete;

    std::string text;
    BitmapFontPtr font;
    const AtlasRegion* atlasRegion = nullptr;
    Rect cachedScreenRect;
    float fontScale = 1.0f;
    TextColors wrappedColorSpans;
    // The quads live in the widget, so that drawing them reads no other
    // allocation than their arrays; `coords` lends them out.
    CoordsBufferPtr coords;
    CoordsBuffer coordsBuffer;
    CoordsBufferPtr underlineCoords;
    ColoredTextCoords colorCoords;
};

class WidgetText
{
public:
    explicit WidgetText(UIWidget& widget) : m_widget(&widget) {}
    WidgetText(const WidgetText&) = delete;
    WidgetText& operator=(const WidgetText&) = delete;

    // What a widget without a text part reads.
    static const WidgetText& none();

    // Drawn from the widget's own fields; this part is read only when the
    // quads are built again.
    static void draw(UIWidget& widget, const Rect& screenRect);

    // Setting the text; the Lua callback is "onTextChange" unless told not to.
    void setText(std::string_view text, bool dontFireLuaCall);
    // "{text, colour}" spans coloured and "[text-event]" spans marked; the
    // rest in the widget colour.
    void setColoredText(std::string_view text, bool dontFireLuaCall);
    // The widget colour changed: the spans that took it follow.
    void followColor(const Color& color);

    // The layout: the text cut, wrapped and laid out, the widget sized to it.
    void update();
    bool resizeToText();
    void computeNaturalSize();
    void setAlign(Fw::AlignmentFlag align);
    void setOffset(const Point& offset);
    void setWrap(bool wrap);
    void setAutoResize(bool autoResize);
    void setHorizontalAutoResize(bool autoResize);
    void setVerticalAutoResize(bool autoResize);
    void setOnlyUpperCase(bool upperCase);
    void setFontScale(float scale);
    void setOverflowLength(uint16_t length);
    void setOverflowCharacter(std::string_view overflow);
    void setLanguage(std::string_view language) { m_language = language; }
    void setWrapOptions(const TextWrapOptions& options);
    // Whether the text is wrapped for a widget of this size with nothing it
    // is laid out from changed since; the geometry event of a resize the
    // layout already followed need not lay it out again.
    bool isLaidOutFor(const Size& size) const { return m_laidOutSize == size; }
    // Something the layout reads (padding, auto-resize switches, the wrap
    // options) changed without a new layout.
    void forgetLayout() { m_laidOutSize = Size(-1, -1); }

    // Fonts: a bitmap font by name, or a TrueType font by file, size and
    // stroke.
    void setFont(std::string_view name);
    void setTTFFont(std::string_view path, int size, int strokeWidth, const Color& strokeColor);
    void setStroke(int width, const Color& color);

    // The kinds of text event that have listeners (1 click, 2 hover), and
    // the areas of the events.
    void setEventListener(uint8_t events);
    void removeEventListener(uint8_t events);
    bool hasEventListener(uint8_t events) const { return (m_eventListenerMask & events) != 0; }
    // The text of the first text-event area holding the point, or "".
    std::string textAt(const Point& point) const;
    // Lays the draw text out per byte and rebuilds the text-event areas.
    void updateCharRects();

    const std::string& text() const { return m_text; }
    const Point& offset() const { return m_offset; }
    const Size& size() const { return m_size; }
    const Size& naturalSize() const { return m_naturalSize; }
    Fw::AlignmentFlag align() const { return m_align; }
    int wrapWidth() const { return m_wrapWidth; }
    uint16_t overflowLength() const { return m_overflowLength; }
    const std::string& overflowCharacter() const { return m_overflowCharacter; }
    const std::string& language() const { return m_language; }
    const TextWrapOptions& wrapOptions() const { return m_wrapOptions; }
    int strokeWidth() const { return m_strokeWidth; }
    const Color& strokeColor() const { return m_strokeColor; }
    const TextColors& colorSpans() const { return m_colorSpans; }
    const std::vector<TextEvent>& events() const { return m_events; }
    const std::vector<TextEventArea>& eventAreas() const { return m_eventAreas; }

private:
    // The editor lays the text out itself: it writes the glyph positions,
    // the text size and the glyph rects the text events are measured on.
    friend class UITextEdit;

    WidgetText() = default;

    std::string overflowCutText() const;
    void autoSizeToText();
    void clearMarkup();
    void applyFontChange(const std::string& reported);
    std::string extractEvents(std::string_view piece, size_t base);
    void parseEvents();
    void updateEventRects();
    void addUnderline(const Rect& segment);
    void rebuildCoords(const Rect& screenRect);

    UIWidget* m_widget = nullptr;
    std::string m_text;
    Point m_offset;
    Size m_size{-1, -1};
    Size m_naturalSize{-1, -1};
    std::vector<Point> m_glyphsPositions;
    int32_t m_wrapWidth = -1;
    Size m_laidOutSize{-1, -1};
    uint16_t m_overflowLength = 0;
    uint8_t m_eventListenerMask = 0;
    Fw::AlignmentFlag m_align = Fw::AlignCenter;
    std::string m_overflowCharacter = "...";
    std::string m_language;
    std::string m_ttfPath;
    std::string m_ttfStem;
    int32_t m_ttfSize = 0;
    int32_t m_strokeWidth = 0;
    Color m_strokeColor = Color::black;
    TextWrapOptions m_wrapOptions{WordBreak::Normal, OverflowWrap::BreakWord, Hyphens::Manual};
    TextColors m_colorSpans;
    Color m_coloredTextBaseColor = Color::white;
    std::vector<TextEvent> m_events;
    std::vector<TextEventArea> m_eventAreas;
    // One screen rect per byte of the draw text; invalid for bytes not drawn.
    std::vector<Rect> m_glyphRects;
};
