#pragma once

#include "point.h"
#include "size.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <type_traits>

namespace rectdetail {

// a + b - 1 and b - a + 1, wrapping as 32-bit two's complement does for an
// integral T: an extent read from outside text may come near the limit of
// its type, and the far corner of such a rectangle must not be undefined.
template<typename T>
constexpr T farCorner(T start, T extent)
{
    if constexpr (std::is_integral_v<T>) {
        using Unsigned = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<Unsigned>(static_cast<Unsigned>(start) + static_cast<Unsigned>(extent) - Unsigned{1}));
    } else {
        return start + extent - 1;
    }
}

template<typename T>
constexpr T extentOf(T start, T end)
{
    if constexpr (std::is_integral_v<T>) {
        using Unsigned = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<Unsigned>(static_cast<Unsigned>(end) - static_cast<Unsigned>(start) + Unsigned{1}));
    } else {
        return end - start + 1;
    }
}

// (a + b) / 2 without overflow for the 32-bit integral types.
template<typename T>
constexpr T middle(T a, T b)
{
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>((static_cast<int64_t>(a) + static_cast<int64_t>(b)) / 2);
    else
        return (a + b) / 2;
}

}

// A rectangle given by its inclusive corners: (x1, y1) top left and (x2, y2)
// bottom right, so width = x2 - x1 + 1. The default rectangle (0, 0, -1, -1)
// has width and height 0; it is null and invalid. Its text form is
// "x y width height".
template<typename T>
class TRect
{
public:
    constexpr TRect() = default;
    constexpr TRect(T x, T y, T width, T height) : x1(x), y1(y), x2(rectdetail::farCorner(x, width)), y2(rectdetail::farCorner(y, height))
    {}
    constexpr TRect(const TPoint<T>& topLeft, const TPoint<T>& bottomRight)
        : x1(topLeft.x), y1(topLeft.y), x2(bottomRight.x), y2(bottomRight.y)
    {}
    constexpr TRect(const TPoint<T>& topLeft, const TSize<T>& size) : TRect(topLeft.x, topLeft.y, size.width, size.height) {}
    template<typename U>
    constexpr explicit TRect(const TRect<U>& other)
        : x1(static_cast<T>(other.x1)), y1(static_cast<T>(other.y1)), x2(static_cast<T>(other.x2)), y2(static_cast<T>(other.y2))
    {}

    // Null: width and height both 0. Empty: no area. Valid: at least one cell.
    constexpr bool isNull() const { return width() == 0 && height() == 0; }
    constexpr bool isEmpty() const { return x1 > x2 || y1 > y2; }
    constexpr bool isValid() const { return x1 <= x2 && y1 <= y2; }

    constexpr T left() const { return x1; }
    constexpr T top() const { return y1; }
    constexpr T right() const { return x2; }
    constexpr T bottom() const { return y2; }
    constexpr T x() const { return x1; }
    constexpr T y() const { return y1; }
    constexpr T width() const { return rectdetail::extentOf(x1, x2); }
    constexpr T height() const { return rectdetail::extentOf(y1, y2); }
    constexpr TSize<T> size() const { return {width(), height()}; }
    constexpr TPoint<T> topLeft() const { return {x1, y1}; }
    constexpr TPoint<T> topRight() const { return {x2, y1}; }
    constexpr TPoint<T> bottomLeft() const { return {x1, y2}; }
    constexpr TPoint<T> bottomRight() const { return {x2, y2}; }
    constexpr T horizontalCenter() const { return rectdetail::middle(x1, x2); }
    constexpr T verticalCenter() const { return rectdetail::middle(y1, y2); }
    constexpr TPoint<T> center() const { return {horizontalCenter(), verticalCenter()}; }

    // Setters move one edge and keep the others.
    constexpr void setLeft(T x) { x1 = x; }
    constexpr void setTop(T y) { y1 = y; }
    constexpr void setRight(T x) { x2 = x; }
    constexpr void setBottom(T y) { y2 = y; }
    constexpr void setX(T x) { x1 = x; }
    constexpr void setY(T y) { y1 = y; }
    constexpr void setTopLeft(const TPoint<T>& point)
    {
        x1 = point.x;
        y1 = point.y;
    }
    constexpr void setTopRight(const TPoint<T>& point)
    {
        x2 = point.x;
        y1 = point.y;
    }
    constexpr void setBottomLeft(const TPoint<T>& point)
    {
        x1 = point.x;
        y2 = point.y;
    }
    constexpr void setBottomRight(const TPoint<T>& point)
    {
        x2 = point.x;
        y2 = point.y;
    }
    constexpr void setWidth(T width) { x2 = rectdetail::farCorner(x1, width); }
    constexpr void setHeight(T height) { y2 = rectdetail::farCorner(y1, height); }
    constexpr void setSize(const TSize<T>& size)
    {
        setWidth(size.width);
        setHeight(size.height);
    }
    constexpr void setRect(T x, T y, T width, T height) { *this = TRect(x, y, width, height); }
    constexpr void setCoords(T left, T top, T right, T bottom)
    {
        x1 = left;
        y1 = top;
        x2 = right;
        y2 = bottom;
    }

    // Movers keep the size.
    constexpr void translate(T dx, T dy)
    {
        x1 += dx;
        y1 += dy;
        x2 += dx;
        y2 += dy;
    }
    constexpr void translate(const TPoint<T>& offset) { translate(offset.x, offset.y); }
    constexpr TRect translated(T dx, T dy) const
    {
        TRect rect = *this;
        rect.translate(dx, dy);
        return rect;
    }
    constexpr TRect translated(const TPoint<T>& offset) const { return translated(offset.x, offset.y); }
    constexpr void moveLeft(T x) { translate(x - x1, 0); }
    constexpr void moveTop(T y) { translate(0, y - y1); }
    constexpr void moveRight(T x) { translate(x - x2, 0); }
    constexpr void moveBottom(T y) { translate(0, y - y2); }
    constexpr void moveTopLeft(const TPoint<T>& point)
    {
        moveLeft(point.x);
        moveTop(point.y);
    }
    constexpr void moveTopRight(const TPoint<T>& point)
    {
        moveRight(point.x);
        moveTop(point.y);
    }
    constexpr void moveBottomLeft(const TPoint<T>& point)
    {
        moveLeft(point.x);
        moveBottom(point.y);
    }
    constexpr void moveBottomRight(const TPoint<T>& point)
    {
        moveRight(point.x);
        moveBottom(point.y);
    }
    constexpr void moveTo(T x, T y) { moveTopLeft({x, y}); }
    constexpr void moveTo(const TPoint<T>& point) { moveTopLeft(point); }
    constexpr void moveHorizontalCenter(T x) { translate(x - horizontalCenter(), 0); }
    constexpr void moveVerticalCenter(T y) { translate(0, y - verticalCenter()); }
    constexpr void moveCenter(const TPoint<T>& point)
    {
        moveHorizontalCenter(point.x);
        moveVerticalCenter(point.y);
    }

    // Resizers keep the top left corner.
    constexpr void resize(T width, T height)
    {
        setWidth(width);
        setHeight(height);
    }
    constexpr void resize(const TSize<T>& size) { setSize(size); }
    constexpr TRect resized(T width, T height) const
    {
        TRect rect = *this;
        rect.resize(width, height);
        return rect;
    }
    constexpr TRect resized(const TSize<T>& size) const { return resized(size.width, size.height); }

    // Grows each side outwards by its amount (negative amounts shrink).
    constexpr void expand(T top, T right, T bottom, T left)
    {
        x1 -= left;
        y1 -= top;
        x2 += right;
        y2 += bottom;
    }
    constexpr void expand(T amount) { expand(amount, amount, amount, amount); }
    constexpr TRect expanded(T top, T right, T bottom, T left) const
    {
        TRect rect = *this;
        rect.expand(top, right, bottom, left);
        return rect;
    }
    constexpr TRect expanded(T amount) const { return expanded(amount, amount, amount, amount); }

    // insideOnly leaves out the border itself.
    constexpr bool contains(const TPoint<T>& point, bool insideOnly = false) const
    {
        if (insideOnly)
            return point.x > x1 && point.x < x2 && point.y > y1 && point.y < y2;
        return point.x >= x1 && point.x <= x2 && point.y >= y1 && point.y <= y2;
    }
    constexpr bool contains(const TRect& other, bool insideOnly = false) const
    {
        return other.isValid() && contains(other.topLeft(), insideOnly) && contains(other.bottomRight(), insideOnly);
    }

    constexpr bool intersects(const TRect& other) const
    {
        return isValid() && other.isValid() && std::max(x1, other.x1) <= std::min(x2, other.x2) &&
            std::max(y1, other.y1) <= std::min(y2, other.y2);
    }
    // The common part; the default rectangle when there is none.
    constexpr TRect intersection(const TRect& other) const
    {
        if (!intersects(other))
            return {};
        return TRect(TPoint<T>(std::max(x1, other.x1), std::max(y1, other.y1)), TPoint<T>(std::min(x2, other.x2), std::min(y2, other.y2)));
    }
    // The smallest rectangle that holds both; an invalid one adds nothing.
    constexpr TRect united(const TRect& other) const
    {
        if (!other.isValid())
            return *this;
        if (!isValid())
            return other;
        return TRect(TPoint<T>(std::min(x1, other.x1), std::min(y1, other.y1)), TPoint<T>(std::max(x2, other.x2), std::max(y2, other.y2)));
    }

    // Moves the rectangle, keeping its size, to lie inside the bound. The
    // right and bottom edges are pulled in first, so a rectangle larger than
    // the bound ends aligned to its left and top.
    constexpr void bind(const TRect& bound)
    {
        if (isNull() || bound.isNull())
            return;
        if (bound.x2 < x2)
            moveRight(bound.x2);
        if (bound.y2 < y2)
            moveBottom(bound.y2);
        if (x1 < bound.x1)
            moveLeft(bound.x1);
        if (y1 < bound.y1)
            moveTop(bound.y1);
    }

    constexpr bool operator==(const TRect& other) const = default;

    T x1{0};
    T y1{0};
    T x2{-1};
    T y2{-1};
};

template<typename T>
std::ostream& operator<<(std::ostream& out, const TRect<T>& rect)
{
    return out << rect.x1 << ' ' << rect.y1 << ' ' << rect.width() << ' ' << rect.height();
}

template<typename T>
std::istream& operator>>(std::istream& in, TRect<T>& rect)
{
    T x{};
    T y{};
    T width{};
    T height{};
    if (in >> x >> y >> width >> height)
        rect = TRect<T>(x, y, width, height);
    return in;
}

using Rect = TRect<int>;
using RectF = TRect<float>;
