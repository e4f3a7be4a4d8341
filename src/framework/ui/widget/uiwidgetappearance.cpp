// The setters of how a widget looks, its CSS sizes and its flex values,
// with the repaints and layouts each change owes.

#include "uiwidget.h"

#include <framework/ui/html/htmlnode.h>
#include <framework/ui/layouts/uilayout.h>

#include <framework/core/cast.h>
#include <framework/core/string.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturemanager.h>

#include <algorithm>
#include <cmath>

namespace {

// Stores how a widget looks and how it takes part in flex layout, then requests the work that
// follows. Opacity, rotation, text colour and background setters end in a repaint of the
// foreground pool. Flex values of a container, such as direction and gaps, go to updateLayout();
// those of an item, such as grow and basis, go to updateParentLayout(), because the parent places
// the item. The flex setters compare old and new first, so setting the same value again costs no
// layout.
constexpr float kFlexEpsilon = 0.000001f;

void repaint()
{
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

DrawOrder toDrawOrder(int order)
{
    // The order is narrowed to eight bits before it is capped at 4: 2 stays 2, 7 gives 4, and -1
    // becomes 255 and so gives 4 as well.
    return static_cast<DrawOrder>(std::min<uint8_t>(static_cast<uint8_t>(order), 4));
}

} // namespace

void UIWidget::setOpacity(float opacity)
{
    // The drawing walk applies the lower of this value and the pool's current opacity instead of
    // multiplying them: a child at 0.8 inside a parent drawn at 0.5 is drawn at 0.5.
    m_opacity = std::clamp(opacity, 0.0f, 1.0f);
    repaint();
}

void UIWidget::setRotation(float degrees)
{
    // Kept in degrees; draw() converts to radians and turns the widget and its children about the
    // centre of its rect. Exactly 0 skips the transform.
    m_rotation = degrees;
    repaint();
}

void UIWidget::setColor(const Color& color)
{
    if (color == m_color)
        return;
    // The spans of a coloured text that took the widget colour follow it.
    if (m_textPart)
        m_textPart->followColor(color);
    m_color = color;
    repaint();
}

void UIWidget::setBackgroundColor(const Color& color)
{
    m_backgroundColor = color;
    repaint();
}

void UIWidget::setBackgroundOffsetX(int x)
{
    m_backgroundRect.setLeft(x);
    repaint();
}

void UIWidget::setBackgroundOffsetY(int y)
{
    m_backgroundRect.setTop(y);
    repaint();
}

void UIWidget::setBackgroundOffset(const Point& offset)
{
    m_backgroundRect.moveTopLeft(offset);
    repaint();
}

void UIWidget::setBackgroundWidth(int width)
{
    m_backgroundRect.setWidth(width);
    repaint();
}

void UIWidget::setBackgroundHeight(int height)
{
    m_backgroundRect.setHeight(height);
    repaint();
}

void UIWidget::setBackgroundSize(const Size& size)
{
    m_backgroundRect.resize(size);
    repaint();
}

void UIWidget::setBackgroundRect(const Rect& rect)
{
    // Coordinates count from the widget's own corner: (5, 5) to (14, 14) on a widget at (100, 100)
    // fills (105, 105) to (114, 114) in drawBackground(). While this rect is invalid, the fill
    // keeps the widget's full size and is only shifted by the top left offset.
    m_backgroundRect = rect;
    repaint();
}

void UIWidget::setIcon(const std::string& iconFile)
{
    // The texture is fetched when the event runs, not here. The captured pointer keeps the
    // widget's memory alive until then, but the widget may have been destroyed meanwhile, hence
    // the check inside. An empty file name clears the icon.
    g_dispatcher.addEventEx("Event", [self = self(), iconFile] {
        if (self->isDestroyed())
            return;
        self->setIconTexture(iconFile.empty() ? nullptr : g_textures.getTexture(iconFile));
    });
}

void UIWidget::setBorderWidth(int width)
{
    flexItemChanged();
    m_borderWidth = {width, width, width, width};
    updateLayout();
}

void UIWidget::setBorderWidthTop(int width)
{
    flexItemChanged();
    m_borderWidth.top = width;
    repaint();
}

void UIWidget::setBorderWidthRight(int width)
{
    flexItemChanged();
    m_borderWidth.right = width;
    repaint();
}

void UIWidget::setBorderWidthBottom(int width)
{
    flexItemChanged();
    m_borderWidth.bottom = width;
    repaint();
}

void UIWidget::setBorderWidthLeft(int width)
{
    flexItemChanged();
    m_borderWidth.left = width;
    repaint();
}

void UIWidget::setBorderColor(const Color& color)
{
    m_borderColor = {color, color, color, color};
    updateLayout();
}

void UIWidget::setBorderColorTop(const Color& color)
{
    m_borderColor.top = color;
    repaint();
}

void UIWidget::setBorderColorRight(const Color& color)
{
    m_borderColor.right = color;
    repaint();
}

void UIWidget::setBorderColorBottom(const Color& color)
{
    m_borderColor.bottom = color;
    repaint();
}

void UIWidget::setBorderColorLeft(const Color& color)
{
    m_borderColor.left = color;
    repaint();
}

uint8_t UIWidget::setBackgroundDrawOrder(int order)
{
    m_backgroundDrawOrder = toDrawOrder(order);
    // Returns the order as stored, so a caller that passes 9 learns that 4 applies.
    return static_cast<uint8_t>(m_backgroundDrawOrder);
}

uint8_t UIWidget::setImageDrawOrder(int order)
{
    m_imageDrawOrder = toDrawOrder(order);
    return static_cast<uint8_t>(m_imageDrawOrder);
}

uint8_t UIWidget::setIconDrawOrder(int order)
{
    m_iconDrawOrder = toDrawOrder(order);
    return static_cast<uint8_t>(m_iconDrawOrder);
}

uint8_t UIWidget::setTextDrawOrder(int order)
{
    m_textDrawOrder = toDrawOrder(order);
    return static_cast<uint8_t>(m_textDrawOrder);
}

uint8_t UIWidget::setBorderDrawOrder(int order)
{
    m_borderDrawOrder = toDrawOrder(order);
    return static_cast<uint8_t>(m_borderDrawOrder);
}

int UIWidget::getImageTextureWidth() const
{
    return m_imageTexture ? m_imageTexture->getWidth() : 0;
}

int UIWidget::getImageTextureHeight() const
{
    return m_imageTexture ? m_imageTexture->getHeight() : 0;
}

void UIWidget::setFlexDirection(uint8_t direction)
{
    // std::exchange stores the new value and hands back the old one, so this one line both assigns
    // and tells whether a layout is due.
    if (std::exchange(m_flexDirection, direction) != direction)
        updateLayout();
}

void UIWidget::setFlexWrap(uint8_t wrap)
{
    if (std::exchange(m_flexWrap, wrap) != wrap)
        updateLayout();
}

void UIWidget::setJustifyContent(uint8_t justify)
{
    if (std::exchange(m_justifyContent, justify) != justify)
        updateLayout();
}

void UIWidget::setAlignItems(uint8_t align)
{
    if (std::exchange(m_alignItems, align) != align)
        updateLayout();
}

void UIWidget::setAlignContent(uint8_t align)
{
    if (std::exchange(m_alignContent, align) != align)
        updateLayout();
}

void UIWidget::setRowGap(int gap)
{
    // Clamped before the comparison, so that -3 on a gap of 0 counts as no change.
    gap = std::max(gap, 0);
    if (std::exchange(m_rowGap, gap) != gap)
        updateLayout();
}

void UIWidget::setColumnGap(int gap)
{
    gap = std::max(gap, 0);
    if (std::exchange(m_columnGap, gap) != gap)
        updateLayout();
}

void UIWidget::setGap(int rowGap, int columnGap)
{
    rowGap = std::max(rowGap, 0);
    columnGap = std::max(columnGap, 0);
    // Both gaps are compared before either is stored, and a change of both costs one layout where
    // two separate setters would run two.
    const bool changed = rowGap != m_rowGap || columnGap != m_columnGap;
    m_rowGap = rowGap;
    m_columnGap = columnGap;
    if (changed)
        updateLayout();
}

void UIWidget::setFlexOrder(int order)
{
    if (std::exchange(m_flexOrder, order) != order)
        updateParentLayout();
}

void UIWidget::setFlexGrow(float grow)
{
    grow = std::max(grow, 0.0f);
    // A difference below the epsilon isn't stored either, so rounding noise in a repeated value
    // causes no layout.
    if (std::abs(grow - m_flexGrow) < kFlexEpsilon)
        return;
    m_flexGrow = grow;
    updateParentLayout();
}

void UIWidget::setFlexShrink(float shrink)
{
    shrink = std::max(shrink, 0.0f);
    if (std::abs(shrink - m_flexShrink) < kFlexEpsilon)
        return;
    m_flexShrink = shrink;
    updateParentLayout();
}

void UIWidget::setFlexBasis(uint8_t unit, float value)
{
    // Unit and value must both match: 0 in Pixels and 0 in Auto are different bases.
    if (unit == m_flexBasis.unit && std::abs(value - m_flexBasis.value) < kFlexEpsilon)
        return;
    m_flexBasis = {static_cast<FlexBasis::Unit>(unit), value};
    updateParentLayout();
}

void UIWidget::setAlignSelf(uint8_t align)
{
    if (std::exchange(m_alignSelf, align) != align)
        updateParentLayout();
}

void UIWidget::setFlex(std::string_view text)
{
    // Reads up to three parts in the order grow, shrink, basis. "2" gives grow 2, shrink 1 and a
    // basis of 0 pixels; "auto" gives 1 1 auto and "none" gives 0 0 auto. Text without any part
    // leaves the present values alone.
    std::vector<std::string> parts = stdext::split(text, " ");
    for (std::string& part : parts)
        stdext::trim(part);
    // Empty parts would take the place of a number, so they go before the parts are counted.
    std::erase_if(parts, [](const std::string& part) { return part.empty(); });
    if (parts.empty())
        return;
    float grow = 0;
    float shrink = 1;
    FlexBasis basis{FlexBasis::Pixels, 0};
    std::string first = parts[0];
    stdext::tolower(first);
    if (parts.size() == 1 && (first == "auto" || first == "none")) {
        grow = shrink = first == "auto" ? 1.0f : 0.0f;
        basis = {FlexBasis::Auto, 0};
    } else {
        // k moves on only when a part was read as a number. A part that isn't one leaves its
        // default in place and is tried next as the basis.
        size_t k = 0;
        if (const auto number = stdext::parseWholeFloat(parts[k])) {
            grow = static_cast<float>(*number);
            ++k;
        }
        if (k < parts.size()) {
            if (const auto number = stdext::parseWholeFloat(parts[k])) {
                shrink = static_cast<float>(*number);
                ++k;
            }
        }
        if (k < parts.size())
            basis = Fw::parseFlexBasis(parts[k]);
    }
    // Each setter compares for itself, so only values that differ reach the parent's layout; the
    // first two also raise negative numbers to 0.
    setFlexGrow(grow);
    setFlexShrink(shrink);
    setFlexBasis(basis.unit, basis.value);
}
