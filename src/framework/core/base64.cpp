/*
 * Turns bytes into padded Base64 and back through OpenSSL's block functions. decode() checks the
 * text itself before the library sees it, and afterwards drops the bytes that stand for padding.
 */
#include "base64.h"

#include <algorithm>

#include <openssl/evp.h>

namespace {

bool isAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}

namespace Base64 {

std::string encode(std::string_view bytes)
{
    // Each started group of 3 bytes takes 4 characters: 4 bytes need 4 * (6 / 3) = 8. The closing
    // zero that EVP_EncodeBlock adds lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    // OpenSSL counts in int; the texts sealed here are short.
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
        static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(std::max(written, 0)));
    return text;
}

std::optional<std::string> decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    const size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    // EVP_DecodeBlock would skip leading blanks, so they have to be refused here. An "=" before
    // the padding fails too.
    if (!std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), isAlphabet))
        return std::nullopt;
    // "QQ==" makes 3 bytes here, and its padding of 2 leaves 1.
    std::string bytes(text.size() / 4 * 3, '\0');
    const int decoded = EVP_DecodeBlock(
        reinterpret_cast<unsigned char*>(bytes.data()), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0)
        return std::nullopt;
    // The block decoder counts the padding as zero bytes.
    bytes.resize(static_cast<size_t>(decoded) - padding);
    return bytes;
}

}
