// The editor's own style properties, after the widget's.

#include "uitextedit.h"

#include <framework/ui/uitranslator.h>

#include <framework/core/color.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/resources/zbmlnode.h>

#include <string_view>

void UITextEdit::onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode)
{
    using namespace std::string_view_literals;
    UIWidget::onStyleApply(styleName, styleNode);
    // The base applies the fonts; an editor draws its glyphs unscaled.
    m_drawnText.fontScale = 1.0f;
    // Properties take effect in the order the style lists them, and a tag that matches no branch
    // is passed over.
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        if (tag == "text"sv) {
            setText(node->value<std::string>());
            // Text from a style leaves the cursor at its end. The fields are written directly and
            // the text area is refreshed only when the cursor really has to move.
            if (m_cursorPos != textLength()) {
                m_cursorPos = textLength();
                m_cursorPreferredX = -1;
                updateTextArea(true, false);
            }
        } else if (tag == "text-hidden"sv) {
            setTextHidden(node->value<bool>());
        } else if (tag == "shift-navigation"sv) {
            setShiftNavigation(node->value<bool>());
        } else if (tag == "multiline"sv) {
            setMultiline(node->value<bool>());
        } else if (tag == "max-length"sv) {
            setMaxLength(static_cast<uint32_t>(node->value<int>()));
        } else if (tag == "editable"sv) {
            setEditable(node->value<bool>());
        } else if (tag == "selectable"sv) {
            setSelectable(node->value<bool>());
        } else if (tag == "selection-color"sv) {
            setSelectionColor(node->value<Color>());
        } else if (tag == "selection-background-color"sv) {
            setSelectionBackgroundColor(node->value<Color>());
        } else if (tag == "selection"sv) {
            // The two ends of the selection come as one point: x is the start and y the end, so "2
            // 5" passes 2 and 5.
            const Point ends = node->value<Point>();
            setSelection(ends.x, ends.y);
        } else if (tag == "cursor-visible"sv) {
            setCursorVisible(node->value<bool>());
        } else if (tag == "change-cursor-image"sv) {
            setChangeCursorImage(node->value<bool>());
        } else if (tag == "auto-scroll"sv) {
            setAutoScroll(node->value<bool>());
        } else if (tag == "placeholder"sv) {
            setPlaceholder(node->value<std::string>());
        } else if (tag == "placeholder-color"sv) {
            setPlaceholderColor(node->value<Color>());
        } else if (tag == "placeholder-align"sv) {
            setPlaceholderAlign(Fw::parseAlignment(node->value<std::string>()));
        } else if (tag == "placeholder-font"sv) {
            setPlaceholderFont(g_fonts.getFont(node->value<std::string>()));
        }
    }
    // A multi-line text grows downwards from the top.
    const auto align = static_cast<uint32_t>(getTextAlign());
    // This waits until the loop is done, so it holds wherever "multiline" stands in the style.
    // Only the vertical bits are swapped: right and bottom becomes right and top, while the
    // horizontal part is kept. A single-line editor keeps its alignment.
    if (m_multiline && (align & (Fw::AlignBottom | Fw::AlignVerticalCenter)) != 0)
        setTextAlign(static_cast<Fw::AlignmentFlag>((align & ~static_cast<uint32_t>(Fw::AlignBottom | Fw::AlignVerticalCenter)) | Fw::AlignTop));
    // Both ends are saved before the text is rebuilt and written back afterwards, so the selection
    // outlives whatever updateText does to these fields. They pass through boundaryAt because an
    // old position need not be a character boundary in the text as it now stands. The rebuild runs
    // even when the style held none of the tags above.
    const int selectionStart = m_selectionStart;
    const int selectionEnd = m_selectionEnd;
    updateText();
    m_selectionStart = boundaryAt(selectionStart);
    m_selectionEnd = boundaryAt(selectionEnd);
}
