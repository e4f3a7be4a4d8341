#pragma once

// A widget's image and icon, the part a widget makes when either is first
// set: the image's source (a file or base64 data), where it is placed and
// how (stretched, tiled, cropped to the widget's aspect ratio or
// nine-sliced), its quads built once per screen rect and its own animation
// clock; the icon's clip, place and colour. A widget without one reads as
// one that has neither (WidgetImage::none()).
//
// The textures stay in the widget, which the drawing walk asks of every
// widget whether it draws an image or an icon; so do the image switches
// (smooth, repeated, fixed ratio...), in its flag word, and the icon's
// alignment, which styles give many widgets that never show an icon.
//
// Logic thread only, as its widget; draw() and drawIcon() run on the task
// that records the interface pool and write only the drawing caches.

#include "edgevalues.h"

#include <framework/ui/declarations.h>

#include <framework/core/color.h>
#include <framework/core/const.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/core/timer.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/declarations.h>

#include <cstdint>
#include <string>
#include <string_view>

struct AtlasRegion;

class WidgetImage
{
public:
    explicit WidgetImage(UIWidget& widget);
    WidgetImage(const WidgetImage&) = delete;
    WidgetImage& operator=(const WidgetImage&) = delete;

    // What a widget without an image part reads.
    static const WidgetImage& none();

    // The image. "base64" takes the source as the image file's bytes in
    // base64; a texture made by the widget itself (no file) sizes the widget
    // as a loaded one does.
    void setSource(std::string_view source, bool base64);
    void setTexture(const TexturePtr& texture);
    void setClip(const Rect& clip);
    void setOffsetX(int x);
    void setOffsetY(int y);
    void setOffset(const Point& offset);
    void setWidth(int width);
    void setHeight(int height);
    void setSize(const Size& size);
    void setRect(const Rect& rect);
    void setColor(const Color& color);
    void setFixedRatio(bool fixedRatio);
    void setRepeated(bool repeated);
    void setBorderTop(int border);
    void setBorderRight(int border);
    void setBorderBottom(int border);
    void setBorderLeft(int border);
    void setBorder(int border);
    void draw(const Rect& screenRect);

    // The icon; its whole texture is the clip when none was set.
    void setIconTexture(const TexturePtr& texture);
    void setIconColor(const Color& color);
    void setIconOffsetX(int x);
    void setIconOffsetY(int y);
    void setIconOffset(const Point& offset);
    void setIconWidth(int width);
    void setIconHeight(int height);
    void setIconSize(const Size& size);
    void setIconRect(const Rect& rect);
    void setIconClip(const Rect& rect);
    Rect iconDestination(const Rect& screenRect, Fw::AlignmentFlag align) const;
    void drawIcon(const Rect& screenRect);

    const std::string& source() const { return m_source; }
    const Rect& clip() const { return m_clip; }
    const Rect& rect() const { return m_rect; }
    const Color& color() const { return m_color; }
    const EdgeValues<int32_t>& border() const { return m_border; }
    const Color& iconColor() const { return m_iconColor; }
    const Point& iconOffset() const { return m_iconOffset; }
    const Rect& iconRect() const { return m_iconRect; }
    const Rect& iconClip() const { return m_iconClip; }

private:
    WidgetImage();

    // The quads are built again on the next draw.
    void invalidate() { m_cachedScreenRect = Rect(); }
    void changed();
    void autoSizeToImage();
    void rebuildCoords(const Rect& screenRect);

    UIWidget* m_widget = nullptr;
    std::string m_source;
    Rect m_clip;
    Rect m_rect;
    Color m_color = Color::white;
    EdgeValues<int32_t> m_border;
    // Lends out m_coordsBuffer, as the widget's drawn text does its quads.
    CoordsBufferPtr m_coords;
    CoordsBuffer m_coordsBuffer;
    Rect m_cachedScreenRect;
    const AtlasRegion* m_atlasRegion = nullptr;
    uint32_t m_frame = 0;
    Timer m_animationTimer;
    Color m_iconColor = Color::white;
    Rect m_iconRect;
    Rect m_iconClip;
    Point m_iconOffset;
};
