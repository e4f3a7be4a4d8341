/*
 * Checks UTF-8 input as a whole first, so that the unchecked decoders behind it never meet a
 * malformed sequence; UTF-16 input is checked during conversion, where an exception becomes the
 * empty result.
 */
#include "unicode.h"

#include <utf8.h>

namespace {

bool isValidUtf8(std::string_view text)
{
    return utf8::find_invalid(text.begin(), text.end()) == text.end();
}

bool keptInLatin1(uint32_t codePoint)
{
    if (codePoint < 0x20)
        return codePoint == '\t' || codePoint == '\n' || codePoint == '\r';
    return codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF);
}

}

namespace stdext {

std::string utf8_to_latin1(std::string_view text)
{
    if (!isValidUtf8(text))
        return {};
    std::string latin1;
    latin1.reserve(text.size());
    for (auto it = text.begin(); it != text.end();) {
        const uint32_t codePoint = utf8::unchecked::next(it);
        // A code point that is not kept is dropped without a substitute: U+20AC leaves nothing,
        // while U+00E9 becomes the byte 0xE9.
        if (keptInLatin1(codePoint))
            latin1.push_back(static_cast<char>(codePoint));
    }
    return latin1;
}

std::string latin1_to_utf8(std::string_view text)
{
    std::string utf8;
    // Bytes from 0x80 up take two bytes in UTF-8, so twice the size is enough.
    utf8.reserve(text.size() * 2);
    for (const char c : text)
        utf8::unchecked::append(static_cast<unsigned char>(c), std::back_inserter(utf8));
    return utf8;
}

std::u16string utf8_to_utf16(std::string_view text)
{
    if (!isValidUtf8(text))
        return {};
    std::u16string utf16;
    utf16.reserve(text.size());
    utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(utf16));
    return utf16;
}

std::string utf16_to_utf8(std::u16string_view text)
{
    std::string utf8;
    // One unit takes at most three bytes; a surrogate pair takes four for its two units.
    utf8.reserve(text.size() * 3);
    try {
        utf8::utf16to8(text.begin(), text.end(), std::back_inserter(utf8));
    } catch (const utf8::invalid_utf16&) {
        return {};
    }
    return utf8;
}

}
