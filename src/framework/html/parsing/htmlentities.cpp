#include "htmlentities.h"

#include "htmlcharacters.h"

#include <cstdint>

namespace html {

namespace {

using detail::isHtmlWhite;

// A reference's ";" is looked for this far from its "&" at most: every
// name and number worth reading is shorter (one padded further with zeros
// or white space is not read), and the search stays bounded however many
// "&" a text holds.
constexpr size_t kReferenceReach = 32;

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

void appendUtf8(std::string& out, char32_t code)
{
    if (code >= 0xD800 && code <= 0xDFFF)
        code = kReplacementCharacter;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

int digitValue(char c, int base)
{
    int value = 36;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'z')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// The number as a C library reader takes it: leading white space, a sign,
// in base 16 a "0x" prefix, then digits up to the first that is not one.
// None when there is no digit, the number is negative or it leaves 32 bits.
bool readNumber(std::string_view digits, int base, int64_t& value)
{
    size_t at = 0;
    while (at < digits.size() && isHtmlWhite(digits[at]))
        ++at;
    bool negative = false;
    if (at < digits.size() && (digits[at] == '+' || digits[at] == '-'))
        negative = digits[at++] == '-';
    if (base == 16 && at + 2 < digits.size() && digits[at] == '0' && (digits[at + 1] == 'x' || digits[at + 1] == 'X') &&
        digitValue(digits[at + 2], 16) >= 0)
        at += 2;
    const size_t first = at;
    value = 0;
    for (; at < digits.size(); ++at) {
        const int digit = digitValue(digits[at], base);
        if (digit < 0)
            break;
        value = value * base + digit;
        if (value > INT32_MAX)
            return false;
    }
    return at > first && !negative;
}

// Appends what the reference of that name stands for; false when it names
// nothing.
bool appendReference(std::string& out, std::string_view name)
{
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        int64_t code = 0;
        if (!readNumber(name.substr(hex ? 2 : 1), hex ? 16 : 10, code) || code < 1 || code > kLastCodePoint)
            return false;
        appendUtf8(out, static_cast<char32_t>(code));
        return true;
    }
    if (name == "amp")
        out += '&';
    else if (name == "lt")
        out += '<';
    else if (name == "gt")
        out += '>';
    else if (name == "quot")
        out += '"';
    else if (name == "apos")
        out += '\'';
    else if (name == "nbsp")
        out += "\xC2\xA0";
    else
        return false;
    return true;
}

} // namespace

void appendDecodedHtml(std::string& out, std::string_view text)
{
    size_t copied = 0;
    // The next ";" from the last search on: every search starts past the
    // one before, so the text is searched for ";" once in all.
    size_t semicolon = 0;
    for (size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
        if (semicolon <= amp) {
            semicolon = text.find(';', amp + 1);
            if (semicolon == std::string_view::npos)
                break;
        }
        if (semicolon - amp > kReferenceReach)
            continue;
        out.append(text, copied, amp - copied);
        copied = amp;
        if (appendReference(out, text.substr(amp + 1, semicolon - amp - 1))) {
            copied = semicolon + 1;
            amp = semicolon;
        }
    }
    out.append(text, copied);
}

std::string decodeHtmlEntities(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendDecodedHtml(out, text);
    return out;
}

}
