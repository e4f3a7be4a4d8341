/*
 * Pairs a width with a height and works on the two separately, in arithmetic, comparison and
 * stream text alike. No operation looks for the unset value first, so (-1, -1) enters a sum as
 * plain numbers: added to (10, 10) it gives (9, 9). Code that must tell an unset size apart has to
 * ask isValid() before calculating.
 */
#pragma once

#include <algorithm>
#include <istream>
#include <ostream>

// The size of a widget, an image or a texture. A default size is (-1, -1),
// which is invalid: "not set yet" rather than "nothing". Its text form is
// "width height".
template<typename T>
class TSize
{
public:
    constexpr TSize() = default;
    constexpr TSize(T width, T height) : width(width), height(height) {}
    // Explicit because the casts can lose information: a SizeF of (2.7, 3.2) becomes the Size (2,
    // 3).
    template<typename U>
    constexpr explicit TSize(const TSize<U>& other) : width(static_cast<T>(other.width)), height(static_cast<T>(other.height))
    {}

    constexpr bool isNull() const { return width == 0 && height == 0; }
    // (0, 5) is empty and valid but not null; the default size is empty and neither of the others.
    // For floats, 0.5 counts as empty too.
    constexpr bool isEmpty() const { return width < 1 || height < 1; }
    constexpr bool isValid() const { return width >= 0 && height >= 0; }
    constexpr T area() const { return width * height; }
    constexpr float ratio() const { return static_cast<float>(width) / static_cast<float>(height); }

    // The larger (expandedTo) or smaller (boundedTo) of each dimension.
    constexpr TSize expandedTo(const TSize& other) const { return {std::max(width, other.width), std::max(height, other.height)}; }
    // An unset size gives way in expandedTo but wins here: with (10, 20) the results are (10, 20)
    // and (-1, -1).
    constexpr TSize boundedTo(const TSize& other) const { return {std::min(width, other.width), std::min(height, other.height)}; }

    constexpr TSize operator-() const { return {-width, -height}; }
    constexpr TSize operator+(const TSize& other) const { return {width + other.width, height + other.height}; }
    constexpr TSize operator-(const TSize& other) const { return {width - other.width, height - other.height}; }
    constexpr TSize operator*(const TSize& other) const { return {width * other.width, height * other.height}; }
    // With an integer T the quotients truncate, 7 / 2 giving 3, and no divisor may be zero.
    constexpr TSize operator/(const TSize& other) const { return {width / other.width, height / other.height}; }
    constexpr TSize operator*(T value) const { return {width * value, height * value}; }
    constexpr TSize operator/(T value) const { return {width / value, height / value}; }

    constexpr TSize& operator+=(const TSize& other) { return *this = *this + other; }
    constexpr TSize& operator-=(const TSize& other) { return *this = *this - other; }
    constexpr TSize& operator*=(T value) { return *this = *this * value; }
    constexpr TSize& operator/=(T value) { return *this = *this / value; }

    constexpr bool operator==(const TSize& other) const = default;

    T width{-1};
    T height{-1};
};

template<typename T>
std::ostream& operator<<(std::ostream& out, const TSize<T>& size)
{
    return out << size.width << ' ' << size.height;
}

template<typename T>
std::istream& operator>>(std::istream& in, TSize<T>& size)
{
    // Read into locals first, so that a text with only one readable number leaves the size as it
    // was and the stream failed.
    T width{};
    T height{};
    if (in >> width >> height)
        size = {width, height};
    return in;
}

using Size = TSize<int>;
using SizeF = TSize<float>;
