#pragma once

// This folder holds the text editor, one widget class whose code is split by
// what it does: editing and the cursor, layout, drawing, keys, mouse, style
// keys and its Lua bindings.
//
// The one text-entry widget: single- and multi-line boxes, chat lines,
// password fields and read-only selectable text. The widget's text is the
// model; the editor adds a cursor and a selection over it, the displayed
// text (masked or wrapped) with maps between text and display positions,
// and the glyphs laid out in its padding rect, scrolled to keep the cursor
// in view.
//
// Positions are byte positions into the text, from 0 to its length. Every
// position the editor stores lies on a character boundary of the UTF-8 text
// (a byte that starts no well-formed sequence counts as a character), so no
// edit ever splits a character; a mask shows one mark per byte.
//
// Logic thread only, like every widget; drawSelf runs on the task that
// records the interface pool and writes only the drawing caches.

#include <framework/ui/widget/uiwidget.h>

#include <framework/core/timer.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PlatformWindow;

class UITextEdit : public UIWidget
{
public:
    UITextEdit();
    ~UITextEdit() override;

    static UITextEditPtr create();

    void drawSelf(DrawPoolType pool) override;

    // Editing, as scripts drive it.
    void setCursorPos(int pos, bool followCursor = false);
    void setSelection(int start, int end);
    void setCursorVisible(bool visible) { m_cursorVisible = visible; }
    void setChangeCursorImage(bool change) { m_changeCursorImage = change; }
    void setTextHidden(bool hidden);
    void setValidCharacters(const std::string& validCharacters) { m_validCharacters = validCharacters; }
    void setShiftNavigation(bool enabled) { m_shiftNavigation = enabled; }
    void setMultiline(bool multiline) { m_multiline = multiline; }
    void setEditable(bool editable) { m_editable = editable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    void setSelectionColor(const Color& color) { m_selectionColor = color; }
    void setSelectionBackgroundColor(const Color& color) { m_selectionBackgroundColor = color; }
    void setMaxLength(uint32_t maxLength) { m_maxLength = maxLength; }
    void setAutoScroll(bool autoScroll) { m_autoScroll = autoScroll; }
    void setTextVirtualOffset(const Point& offset);
    void setPlaceholder(const std::string& placeholder) { m_placeholder = placeholder; }
    void setPlaceholderColor(const Color& color) { m_placeholderColor = color; }
    void setPlaceholderAlign(Fw::AlignmentFlag align) { m_placeholderAlign = align; }
    void setPlaceholderFont(const BitmapFontPtr& font) { m_placeholderFont = font; }
    const Point& getTextVirtualOffset() const { return m_textVirtualOffset; }
    const Size& getTextVirtualSize() const { return m_textVirtualSize; }
    const Size& getTextTotalSize() const { return m_textTotalSize; }
    // Steps one character; the cursor wraps around at both ends.
    void moveCursorHorizontally(bool right);
    // To the nearest caret of the line above or below, keeping the column
    // across repeated moves.
    void moveCursorVertically(bool up);
    // Inserts at the cursor, replacing a selection: line breaks become
    // spaces unless multi-line, "\r" goes, a tab becomes four spaces. An
    // insert past the maximum length or with a character outside the valid
    // ones is refused whole.
    void appendText(std::string text);
    void wrapText();
    void removeCharacter(bool right);
    void blinkCursor();
    void del(bool right);
    void paste(const std::string& text);
    // The selection, also on the clipboard; "" (and the clipboard left as
    // it is) without one or while the text is hidden.
    std::string copy();
    std::string cut();
    void selectAll() { setSelection(0, static_cast<int>(getText().size())); }
    void clearSelection() { setSelection(0, 0); }
    // The text as shown (masked, wrapped): the widget's draw text.
    const std::string& getDisplayedText() const { return getDrawText(); }
    std::string getSelection() const;
    // The text position at a screen point.
    int getTextPos(const Point& pos);
    int getCursorPos() const { return m_cursorPos; }
    int getSelectionStart() const { return m_selectionStart; }
    int getSelectionEnd() const { return m_selectionEnd; }
    uint32_t getMaxLength() const { return m_maxLength; }
    const Color& getSelectionColor() const { return m_selectionColor; }
    const Color& getSelectionBackgroundColor() const { return m_selectionBackgroundColor; }
    const std::string& getPlaceholder() const { return m_placeholder; }
    const Color& getPlaceholderColor() const { return m_placeholderColor; }
    Fw::AlignmentFlag getPlaceholderAlign() const { return m_placeholderAlign; }
    const BitmapFontPtr& getPlaceholderFont() const { return m_placeholderFont; }
    const Rect& getDrawArea() const { return m_drawArea; }
    bool hasSelection() const { return m_selectionEnd - m_selectionStart > 0; }
    bool isEditable() const { return m_editable; }
    bool isSelectable() const { return m_selectable; }
    bool isCursorVisible() const { return m_cursorVisible; }
    bool isChangingCursorImage() const { return m_changeCursorImage; }
    bool isTextHidden() const { return m_textHidden; }
    bool isShiftNavigation() const { return m_shiftNavigation; }
    bool isMultiline() const { return m_multiline; }
    bool isAutoScroll() const { return m_autoScroll; }
    bool isCursorInView() const { return m_cursorInView; }
    const std::vector<int>& getTextToDisplayed() const { return m_textToDisplayed; }
    const std::vector<int>& getDisplayedToText() const { return m_displayedToText; }

    bool isTextEdit() const override { return true; }

protected:
    void onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode) override;
    void onGeometryChange(const Rect& oldRect, const Rect& newRect) override;
    void onFocusChange(bool focused, Fw::FocusReason reason) override;
    void onHoverChange(bool hovered) override;
    bool onKeyText(const std::string& keyText) override;
    bool onKeyPress(uint8_t keyCode, int keyboardModifiers, int autoRepeatTicks) override;
    bool onMousePress(const Point& mousePos, Fw::MouseButton button) override;
    bool onMouseRelease(const Point& mousePos, Fw::MouseButton button) override;
    bool onMouseMove(const Point& mousePos, const Point& mouseMoved) override;
    bool onDoubleClick(const Point& mousePos) override;
    // Rebuilds the displayed text and its maps from the widget's text, then
    // lays it out.
    void updateText() override;
    virtual void onTextAreaUpdate(const Point& offset, const Size& visibleSize, const Size& totalSize);

private:
    // One displayed line: its displayed range and the box of its glyphs.
    struct LineMetrics
    {
        int start = 0;
        int end = 0;
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
        bool hasGlyph = false;
    };

    struct GlyphCoords
    {
        Rect screen;
        Rect texture;
    };

    int textLength() const { return static_cast<int>(getText().size()); }
    // The position taken into 0..length and onto the character holding it.
    int boundaryAt(int pos) const;
    int nextBoundary(int pos) const;
    int previousBoundary(int pos) const;
    void cursorMoved();
    void moveCursorTo(int pos);
    void deleteSelection();
    void extendSelection(int anchorBefore);
    // Lines of the displayed text, from the glyph positions (text-box
    // coordinates, only the one a position is on) or from the laid out
    // glyphs (screen coordinates).
    LineMetrics textBoxLineAt(int start, int end) const;
    LineMetrics textBoxLineOf(int displayedPos) const;
    std::vector<LineMetrics> screenLines() const;
    std::vector<LineMetrics> splitLines() const;
    static size_t lineOf(const std::vector<LineMetrics>& lines, int displayedPos);
    int displayedCursor(size_t glyphCount) const;
    int toText(int displayedPos) const;
    int lineStartOfCursor();
    int lineEndOfCursor();
    void updateTextArea(bool followCursor, bool silent);
    void layoutGlyphs(const Point& slack, const Rect& inner);
    void mapColoredSpans();
    const TextWrapOptions& wrapOptions() const;
    int wrapWidth() const;
    void handGlyphRectsToTextEvents();
    bool handleKey(uint8_t keyCode);
    bool handleCtrlKey(uint8_t keyCode);
    bool handleShiftKey(uint8_t keyCode);
    bool removeWordBeforeCursor();
    void insertLineBreak();
    void drawSelection(size_t glyphCount, bool selectionDirty);
    void drawCursor(size_t glyphCount);
    int cursorScreenX(const LineMetrics& line, int displayedPos) const;
    PlatformWindow& window() const;

    std::string m_validCharacters;
    uint32_t m_maxLength = 0;
    Rect m_drawArea{0, 0, -1, -1};
    Point m_textVirtualOffset;
    Size m_textVirtualSize{-1, -1};
    Size m_textTotalSize{-1, -1};
    ticks_t m_cursorTicks = 0;
    bool m_textHidden = false;
    bool m_shiftNavigation = false;
    bool m_multiline = false;
    bool m_cursorInView = true;
    bool m_cursorVisible = true;
    bool m_editable = true;
    bool m_changeCursorImage = true;
    bool m_autoScroll = true;
    bool m_selectable = true;
    bool m_selectionDirty = true;
    int32_t m_selectionAnchor = 0;
    int32_t m_selectionStart = 0;
    int32_t m_selectionEnd = 0;
    int32_t m_cursorPos = 0;
    int32_t m_cursorPreferredX = -1;
    std::vector<int> m_textToDisplayed;
    std::vector<int> m_displayedToText;
    Color m_selectionColor = Color::white;
    Color m_selectionBackgroundColor = Color::black;
    std::vector<GlyphCoords> m_glyphsCoords;
    std::vector<GlyphCoords> m_selectedGlyphs;
    std::vector<Rect> m_selectionRects;
    std::string m_placeholder;
    Color m_placeholderColor{160, 160, 160, 255};
    Fw::AlignmentFlag m_placeholderAlign = Fw::AlignLeftCenter;
    BitmapFontPtr m_placeholderFont;
};
