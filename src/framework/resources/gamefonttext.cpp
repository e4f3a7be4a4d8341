/*
 * Turns a configured font text into a TrueType request, or into nothing when it is to be taken as
 * a name. The text is cut at each '|'; the file and size parts are required, while the stroke
 * parts fall back to their defaults.
 */
#include "gamefonttext.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

namespace {

// Empty parts between two separators count; a separator at the very end
// adds none.
std::vector<std::string> splitParts(std::string_view text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        // Without a further separator the end is the text's size, which ends the loop: "a|12||"
        // gives "a", "12" and "".
        const size_t end = std::min(text.find('|', start), text.size());
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// std::stoi's reading: leading blanks and a sign, trailing characters ignored.
std::optional<int> readInteger(const std::string& part)
{
    try {
        return std::stoi(part);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}

std::optional<TrueTypeFontRequest> parseTrueTypeFontText(const std::string& text)
{
    if (text.find('|') == std::string::npos)
        return std::nullopt;
    const std::vector<std::string> parts = splitParts(text);
    // "file|" lands here, having only one part.
    if (parts.size() < 2)
        return std::nullopt;

    const std::optional<int> size = readInteger(parts[1]);
    if (!size) {
        g_logger.debug("Invalid TTF size in font descriptor: {}", text);
        return std::nullopt;
    }
    if (*size <= 0) {
        g_logger.debug("TTF size must be > 0 in font descriptor: {}", text);
        return std::nullopt;
    }

    TrueTypeFontRequest request{.file = parts[0], .size = *size};
    // Both "-3" and "abc" come out as 0.
    if (parts.size() > 2)
        request.strokeWidth = std::max(0, readInteger(parts[2]).value_or(0));
    if (parts.size() > 3) {
        try {
            // If this throws, the request keeps black.
            request.strokeColor = Color::fromText(parts[3]);
        } catch (const std::exception&) {
            g_logger.debug("Invalid stroke color in font descriptor: {}", text);
        }
    }
    return request;
}
