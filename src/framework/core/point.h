/*
 * A pair of coordinates whose arithmetic treats x and y separately under the rules of T. The
 * compound operators go through the plain ones, distances through subtraction and length, and the
 * stream operators write and read the same form. For an integral T the caller must keep divisors
 * non-zero and results within range.
 */
#pragma once

#include <cmath>
#include <istream>
#include <ostream>

// A point of the screen or of a texture. Its text form is "x y".
template<typename T>
class TPoint
{
public:
    constexpr TPoint() = default;
    constexpr TPoint(T x, T y) : x(x), y(y) {}
    // Explicit because a cast to an integral T drops the fraction: (1.9, -1.9) becomes (1, -1).
    template<typename U>
    constexpr explicit TPoint(const TPoint<U>& other) : x(static_cast<T>(other.x)), y(static_cast<T>(other.y))
    {}

    constexpr bool isNull() const { return x == 0 && y == 0; }
    T manhattanLength() const { return std::abs(x) + std::abs(y); }
    // Each coordinate becomes a float before hypot, so integer squares cannot overflow: (3, 4)
    // gives 5.
    float length() const { return std::hypot(static_cast<float>(x), static_cast<float>(y)); }
    float distanceFrom(const TPoint& other) const { return (*this - other).length(); }

    constexpr TPoint operator-() const { return {-x, -y}; }
    constexpr TPoint operator+(const TPoint& other) const { return {x + other.x, y + other.y}; }
    constexpr TPoint operator-(const TPoint& other) const { return {x - other.x, y - other.y}; }
    constexpr TPoint operator*(const TPoint& other) const { return {x * other.x, y * other.y}; }
    constexpr TPoint operator/(const TPoint& other) const { return {x / other.x, y / other.y}; }
    constexpr TPoint operator+(T value) const { return {x + value, y + value}; }
    constexpr TPoint operator-(T value) const { return {x - value, y - value}; }
    constexpr TPoint operator*(T value) const { return {x * value, y * value}; }
    // Integral coordinates round towards zero: (7, -7) / 2 is (3, -3).
    constexpr TPoint operator/(T value) const { return {x / value, y / value}; }

    // The right side is complete before the assignment, so a point may be its own operand, as in p
    // -= p.
    constexpr TPoint& operator+=(const TPoint& other) { return *this = *this + other; }
    constexpr TPoint& operator-=(const TPoint& other) { return *this = *this - other; }
    constexpr TPoint& operator*=(const TPoint& other) { return *this = *this * other; }
    constexpr TPoint& operator/=(const TPoint& other) { return *this = *this / other; }
    constexpr TPoint& operator+=(T value) { return *this = *this + value; }
    constexpr TPoint& operator-=(T value) { return *this = *this - value; }
    constexpr TPoint& operator*=(T value) { return *this = *this * value; }
    constexpr TPoint& operator/=(T value) { return *this = *this / value; }

    constexpr bool operator==(const TPoint& other) const = default;

    T x{};
    T y{};
};

template<typename T>
std::ostream& operator<<(std::ostream& out, const TPoint<T>& point)
{
    return out << point.x << ' ' << point.y;
}

template<typename T>
std::istream& operator>>(std::istream& in, TPoint<T>& point)
{
    // Reading into locals leaves the point untouched when either number fails to parse; the
    // stream's state then tells the caller.
    T x{};
    T y{};
    if (in >> x >> y)
        point = {x, y};
    return in;
}

using Point = TPoint<int>;
using PointF = TPoint<float>;
