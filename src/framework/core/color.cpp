#include "color.h"

#include "cast.h"
#include "csscolors.h"
#include "exception.h"
#include "string.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace {

struct FixedName
{
    std::string_view name;
    Color color;
};

// The program's own names. They are matched with letter case and win over the
// CSS names, several of which differ ("green", "pink", "teal", "gray" and
// "orange"); written with any capital the CSS value applies.
constexpr std::array<FixedName, 19> kFixedNames{{
    {"alpha", Color(0, 0, 0, 0)},
    {"black", Color(0, 0, 0, 255)},
    {"white", Color(255, 255, 255, 255)},
    {"red", Color(255, 0, 0, 255)},
    {"darkRed", Color(128, 0, 0, 255)},
    {"green", Color(0, 255, 0, 255)},
    {"darkGreen", Color(0, 128, 0, 255)},
    {"blue", Color(0, 0, 255, 255)},
    {"darkBlue", Color(0, 0, 128, 255)},
    {"pink", Color(255, 0, 255, 255)},
    {"darkPink", Color(128, 0, 128, 255)},
    {"yellow", Color(255, 255, 0, 255)},
    {"darkYellow", Color(128, 128, 0, 255)},
    {"teal", Color(0, 255, 255, 255)},
    {"darkTeal", Color(0, 128, 128, 255)},
    {"gray", Color(160, 160, 160, 255)},
    {"darkGray", Color(128, 128, 128, 255)},
    {"lightGray", Color(192, 192, 192, 255)},
    {"orange", Color(255, 140, 0, 255)},
}};

// 255 * 0.01 as the double one unit in the last place above the double
// nearest to 2.55, so that 50% gives 127.50000000000001 and rounds to 128.
constexpr double kPercentToByte = 2.5500000000000003;

struct Channels
{
    int r;
    int g;
    int b;
    int a;
};

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool startsFunctionalForm(std::string_view word)
{
    return word.starts_with("rgb(") || word.starts_with("rgba(") || word.starts_with("hsl(") || word.starts_with("hsla(");
}

// Halves away from zero, not-a-number as 0, then clamped to a byte.
int roundToByte(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::round(value), 0.0, 255.0));
}

// The number at the start of a piece, as strtod reads it; what follows (a
// unit) is ignored. Nothing when the piece does not start with a number.
std::optional<double> leadingNumber(std::string_view piece)
{
    if (piece.starts_with('+'))
        piece.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (end == piece.data())
        return std::nullopt;
    // Beyond the range of a double: strtod's infinity or zero, clamped later.
    if (error == std::errc::result_out_of_range)
        return std::strtod(std::string(piece).c_str(), nullptr);
    return value;
}

// A decimal integer read the way stoi reads it: a sign, then digits, up to
// the first other character. Nothing without digits; a value beyond the range
// saturates, since it is clamped to a byte anyway.
std::optional<int64_t> leadingInteger(std::string_view piece)
{
    const bool negative = piece.starts_with('-');
    if (negative || piece.starts_with('+'))
        piece.remove_prefix(1);
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), magnitude);
    if (end == piece.data())
        return std::nullopt;
    constexpr auto kLargest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (error == std::errc::result_out_of_range || magnitude > kLargest)
        magnitude = kLargest;
    const auto value = static_cast<int64_t>(magnitude);
    return negative ? -value : value;
}

std::optional<int> readChannel(std::string_view piece)
{
    if (piece.ends_with('%')) {
        const auto percent = leadingNumber(piece.substr(0, piece.size() - 1));
        if (!percent)
            return std::nullopt;
        return roundToByte(*percent * kPercentToByte);
    }
    const auto value = leadingInteger(piece);
    if (!value)
        return std::nullopt;
    return static_cast<int>(std::clamp<int64_t>(*value, 0, 255));
}

// An alpha is read as a channel unless it is written as a fraction of 1.
std::optional<int> readAlpha(std::string_view piece)
{
    if (piece.ends_with('%') || piece.find_first_of(".eE") == std::string_view::npos)
        return readChannel(piece);
    const auto fraction = leadingNumber(piece);
    if (!fraction)
        return std::nullopt;
    return roundToByte(std::clamp(*fraction, 0.0, 1.0) * 255.0);
}

// Saturation and lightness: a number, or a percentage, clamped to 0..1.
std::optional<double> readFraction(std::string_view piece)
{
    auto value = leadingNumber(piece);
    if (!value)
        return std::nullopt;
    if (piece.ends_with('%'))
        *value *= 0.01;
    return std::clamp(*value, 0.0, 1.0);
}

// The pieces between the first "(" and the last ")", split at every ","
// (empty pieces included); nothing unless there are exactly `count`.
std::optional<std::vector<std::string_view>> functionArguments(std::string_view form, size_t count)
{
    const size_t open = form.find('(');
    const size_t close = form.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1)
        return std::nullopt;
    std::string_view arguments = form.substr(open + 1, close - open - 1);
    std::vector<std::string_view> pieces;
    for (size_t comma = arguments.find(','); comma != std::string_view::npos; comma = arguments.find(',')) {
        pieces.push_back(arguments.substr(0, comma));
        arguments.remove_prefix(comma + 1);
    }
    pieces.push_back(arguments);
    if (pieces.size() != count)
        return std::nullopt;
    return pieces;
}

std::optional<Channels> parseRgb(std::string_view form)
{
    const bool withAlpha = form.starts_with("rgba(");
    const auto pieces = functionArguments(form, withAlpha ? 4 : 3);
    if (!pieces)
        return std::nullopt;
    const auto r = readChannel((*pieces)[0]);
    const auto g = readChannel((*pieces)[1]);
    const auto b = readChannel((*pieces)[2]);
    const auto a = withAlpha ? readAlpha((*pieces)[3]) : 255;
    if (!r || !g || !b || !a)
        return std::nullopt;
    return Channels{*r, *g, *b, *a};
}

double hueToChannel(double p, double q, double t)
{
    if (t < 0 || std::isnan(t))
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 1.0 / 2)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

std::optional<Channels> parseHsl(std::string_view form)
{
    const bool withAlpha = form.starts_with("hsla(");
    const auto pieces = functionArguments(form, withAlpha ? 4 : 3);
    if (!pieces)
        return std::nullopt;
    const auto hue = leadingNumber((*pieces)[0]);
    const auto saturation = readFraction((*pieces)[1]);
    const auto lightness = readFraction((*pieces)[2]);
    const auto a = withAlpha ? readAlpha((*pieces)[3]) : 255;
    if (!hue || !saturation || !lightness || !a)
        return std::nullopt;

    double h = std::fmod(*hue, 360.0);
    if (h < 0)
        h += 360.0;
    h *= 1.0 / 360.0;
    const double s = *saturation;
    const double l = *lightness;
    if (s == 0) {
        const int grey = roundToByte(l * 255.0);
        return Channels{grey, grey, grey, *a};
    }
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return Channels{roundToByte(hueToChannel(p, q, h + 1.0 / 3) * 255.0), roundToByte(hueToChannel(p, q, h) * 255.0),
        roundToByte(hueToChannel(p, q, h - 1.0 / 3) * 255.0), *a};
}

// rgb(), rgba(), hsl() and hsla(), read with all whitespace removed.
std::optional<Channels> parseFunctionalForm(std::string_view word)
{
    std::string form(word);
    stdext::eraseWhiteSpace(form);
    if (form.starts_with("rgb(") || form.starts_with("rgba("))
        return parseRgb(form);
    if (form.starts_with("hsl(") || form.starts_with("hsla("))
        return parseHsl(form);
    return std::nullopt;
}

std::optional<Color> findFixedName(std::string_view word)
{
    for (const FixedName& fixed : kFixedNames)
        if (fixed.name == word)
            return fixed.color;
    return std::nullopt;
}

// "transparent" and the CSS names, in any letter case.
std::optional<Color> findCssName(std::string_view word)
{
    std::string name(word);
    stdext::tolower(name);
    if (name == "transparent")
        return Color::transparent;
    const auto found = std::lower_bound(kCssNamedColors.begin(), kCssNamedColors.end(), name,
        [](const CssNamedColor& entry, const std::string& key) { return entry.name < key; });
    if (found == kCssNamedColors.end() || found->name != name)
        return std::nullopt;
    return Color(static_cast<int>(found->rgb >> 16), static_cast<int>(found->rgb >> 8 & 0xff), static_cast<int>(found->rgb & 0xff));
}

void setChannels(Color& color, const Channels& channels)
{
    color.setRed(channels.r);
    color.setGreen(channels.g);
    color.setBlue(channels.b);
    color.setAlpha(channels.a);
}

// Two digits already checked to be hexadecimal.
int hexPair(std::string_view digits)
{
    return static_cast<int>(stdext::hexToDec(digits.substr(0, 2)));
}

// Three or four digits stand for six or eight, each written twice.
bool applyHexDigits(std::string_view word, Color& color)
{
    std::string digits;
    if (word.size() == 3 || word.size() == 4) {
        for (char c : word)
            digits.append(2, c);
    } else {
        digits = word;
    }
    // NOTE: every character must be a digit; "#1z2z3z" is not (1, 2, 3).
    if ((digits.size() != 6 && digits.size() != 8) || !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return false;
    const std::string_view view = digits;
    color.setRed(hexPair(view.substr(0, 2)));
    color.setGreen(hexPair(view.substr(2, 2)));
    color.setBlue(hexPair(view.substr(4, 2)));
    color.setAlpha(digits.size() == 8 ? hexPair(view.substr(6, 2)) : 255);
    return true;
}

std::streampos currentPosition(std::istream& in)
{
    return in.good() ? in.tellg() : std::streampos(-1);
}

// Leaves the stream where the text that is not a colour began, so that it is
// not at its end, and marks the read as failed.
void failAt(std::istream& in, std::streampos start)
{
    in.clear();
    if (start != std::streampos(-1))
        in.seekg(start);
    in.setstate(std::ios::failbit);
}

void readHexColor(std::istream& in, Color& color)
{
    const std::streampos start = currentPosition(in);
    in.get();
    std::string word;
    if (!(in >> word) || !applyHexDigits(word, color))
        failAt(in, start);
}

// A functional form may hold blanks: the word is completed up to the next
// ")", which is supplied when the text ends without one.
void completeFunctionalForm(std::istream& in, std::string& word)
{
    if (!startsFunctionalForm(word) || word.find(')') != std::string::npos)
        return;
    std::string rest;
    std::getline(in, rest, ')');
    if (in.fail() && in.eof())
        in.clear(std::ios::eofbit);
    word += rest;
    word += ')';
}

}

Color::Color(std::string_view text)
{
    std::istringstream in{std::string(text)};
    in >> *this;
    updateRgba();
}

namespace {

// A text of one word read as the stream reading would read it, without a
// stream; none when the text needs the stream's handling of blanks and of
// functional forms.
std::optional<std::optional<Color>> readSingleWord(std::string_view text)
{
    if (text.empty() || text.find_first_of(" \t\n\v\f\r(") != std::string_view::npos)
        return std::nullopt;
    if (text.front() == '#') {
        Color color;
        if (text.size() > 1 && applyHexDigits(text.substr(1), color))
            return std::optional<Color>(color);
        return std::optional<Color>();
    }
    // No functional form has come this far: each holds a "(".
    if (const auto fixed = findFixedName(text))
        return fixed;
    if (const auto css = findCssName(text))
        return css;
    return std::optional<Color>();
}

}

std::optional<Color> Color::tryFromText(std::string_view text)
{
    if (const auto read = readSingleWord(text))
        return *read;
    std::istringstream in{std::string(text)};
    Color color;
    in >> color;
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        return std::nullopt;
    return color;
}

Color Color::fromText(std::string_view text)
{
    const std::optional<Color> color = tryFromText(text);
    if (!color) {
        stdext::cast_exception error;
        error.setText(fmt::format("failed to cast '{}' to a colour", text));
        throw error;
    }
    return *color;
}

Color Color::from8bit(int index, float brightness)
{
    if (index < 1 || index > 215)
        return transparent;
    const auto scaled = [brightness](int step) { return static_cast<int>(static_cast<float>(step * 51) * brightness); };
    return Color(scaled(index / 36 % 6), scaled(index / 6 % 6), scaled(index % 6), 255);
}

int Color::toByte(float channel)
{
    const double value = static_cast<double>(channel) * 255.0;
    // A float too large for any integer has no value to truncate; it gives 0.
    if (!(std::abs(value) < 0x1p62))
        return 0;
    return static_cast<int>(static_cast<int64_t>(value) & 0xff);
}

void Color::updateRgba()
{
    m_rgba = pack(toByte(m_r), toByte(m_g), toByte(m_b), toByte(m_a));
}

void Color::setRed(int r)
{
    m_r = r * kByteScale;
    m_rgba = pack(r, toByte(m_g), toByte(m_b), toByte(m_a));
}

void Color::setGreen(int g)
{
    m_g = g * kByteScale;
    m_rgba = pack(toByte(m_r), g, toByte(m_b), toByte(m_a));
}

void Color::setBlue(int b)
{
    m_b = b * kByteScale;
    m_rgba = pack(toByte(m_r), toByte(m_g), b, toByte(m_a));
}

void Color::setAlpha(int a)
{
    m_a = a * kByteScale;
    m_rgba = pack(toByte(m_r), toByte(m_g), toByte(m_b), a);
}

void Color::setRedF(float r)
{
    m_r = r;
    updateRgba();
}

void Color::setGreenF(float g)
{
    m_g = g;
    updateRgba();
}

void Color::setBlueF(float b)
{
    m_b = b;
    updateRgba();
}

void Color::setAlphaF(float a)
{
    m_a = a;
    updateRgba();
}

std::ostream& operator<<(std::ostream& out, const Color& color)
{
    return out << fmt::format("#{:02x}{:02x}{:02x}{:02x}", Color::toByte(color.m_r), Color::toByte(color.m_g), Color::toByte(color.m_b),
               Color::toByte(color.m_a));
}

std::istream& operator>>(std::istream& in, Color& color)
{
    if (in.peek() == '#') {
        readHexColor(in, color);
        return in;
    }

    in >> std::ws;
    const std::streampos start = currentPosition(in);
    std::string word;
    if (!(in >> word))
        return in;
    completeFunctionalForm(in, word);

    if (const auto fixed = findFixedName(word)) {
        color = *fixed;
        return in;
    }
    if (const auto channels = parseFunctionalForm(word)) {
        setChannels(color, *channels);
        // A text that ends after the form counts as fully read.
        if (in.good())
            in >> std::ws;
        return in;
    }
    if (const auto css = findCssName(word)) {
        color = *css;
        return in;
    }
    failAt(in, start);
    return in;
}
