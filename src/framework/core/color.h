#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

// A colour of four float channels in 0..1 with a cached packed word (red in
// bits 0-7, green 8-15, blue 16-23, alpha 24-31) that the painter uploads.
//
// Its text form is what styles, markup, scripts and the HTML layer write:
// "#" with 3, 4, 6 or 8 hex digits; the program's own case-sensitive names
// ("red", "darkGreen", ...), which win over the CSS names; "rgb(", "rgba(",
// "hsl(" and "hsla(" forms; "transparent"; and the 148 CSS colour names in
// any letter case. operator>> reads it and reports a text that is not a
// colour through the stream's fail bit.
class Color
{
public:
    // 0-255 values become floats by a multiplication with the float nearest
    // to 1/255; values outside 0..255 are not clamped in the floats.
    static constexpr float kByteScale = 1.0f / 255.0f;

    constexpr Color() = default;
    constexpr Color(int r, int g, int b, int a = 255)
        : m_r(r * kByteScale), m_g(g * kByteScale), m_b(b * kByteScale), m_a(a * kByteScale), m_rgba(pack(r, g, b, a))
    {}
    constexpr explicit Color(uint32_t rgba)
        : Color(static_cast<int>(rgba & 0xff), static_cast<int>((rgba >> 8) & 0xff), static_cast<int>((rgba >> 16) & 0xff),
              static_cast<int>(rgba >> 24))
    {}
    // What the text does not describe leaves white.
    explicit Color(std::string_view text);

    // A colour of the 216-colour cube of the game protocol (index 1..215, each
    // channel scaled by brightness); other indexes give the transparent colour.
    static Color from8bit(int index, float brightness = 1.0f);
    // Throws stdext::cast_exception when the text is not a colour.
    static Color fromText(std::string_view text);
    // The same reading without the exception: none for a text that is no colour.
    static std::optional<Color> tryFromText(std::string_view text);

    static const Color white;
    static const Color black;
    static const Color transparent;

    float rF() const { return m_r; }
    float gF() const { return m_g; }
    float bF() const { return m_b; }
    float aF() const { return m_a; }
    // The bytes of the packed word.
    uint8_t r() const { return m_rgba & 0xff; }
    uint8_t g() const { return (m_rgba >> 8) & 0xff; }
    uint8_t b() const { return (m_rgba >> 16) & 0xff; }
    uint8_t a() const { return m_rgba >> 24; }
    uint32_t rgba() const { return m_rgba; }

    // From a 0-255 value; that channel enters the packed word with the value's
    // low 8 bits.
    void setRed(int r);
    void setGreen(int g);
    void setBlue(int b);
    void setAlpha(int a);
    // From a 0..1 float; the packed word is rebuilt from all four floats.
    void setRedF(float r);
    void setGreenF(float g);
    void setBlueF(float b);
    void setAlphaF(float a);
    void setRGBA(uint32_t rgba) { *this = Color(rgba); }

    bool operator==(const Color& other) const { return m_rgba == other.m_rgba; }

private:
    static constexpr uint32_t pack(int r, int g, int b, int a)
    {
        return (static_cast<uint32_t>(r) & 0xff) | (static_cast<uint32_t>(g) & 0xff) << 8 | (static_cast<uint32_t>(b) & 0xff) << 16 |
            (static_cast<uint32_t>(a) & 0xff) << 24;
    }
    // A float channel times 255, truncated, low 8 bits.
    static int toByte(float channel);
    void updateRgba();

    friend std::ostream& operator<<(std::ostream& out, const Color& color);

    float m_r = 1.0f;
    float m_g = 1.0f;
    float m_b = 1.0f;
    float m_a = 1.0f;
    uint32_t m_rgba = 0xffffffff;
};

inline constexpr Color Color::white{255, 255, 255, 255};
inline constexpr Color Color::black{0, 0, 0, 255};
inline constexpr Color Color::transparent{0, 0, 0, 0};

// "#rrggbbaa" in lower-case hex, each channel its float times 255, truncated.
std::ostream& operator<<(std::ostream& out, const Color& color);
std::istream& operator>>(std::istream& in, Color& color);
