#include "textmarkup.h"

namespace textmarkup {

namespace {

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

}

std::optional<ColorMarkup> findColorMarkup(std::string_view text, size_t from)
{
    size_t open = text.find('{', from);
    while (open != std::string_view::npos) {
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        // Both groups stop at the first closing brace. The greedy first group
        // ends at the last comma that leaves the second group one byte.
        const size_t comma = close >= open + 4 ? text.rfind(',', close - 2) : std::string_view::npos;
        if (comma != std::string_view::npos && comma >= open + 2) {
            size_t colorBegin = comma + 1;
            while (colorBegin < close && text[colorBegin] == ' ')
                ++colorBegin;
            // Spaces alone: the space run gives its last space back.
            if (colorBegin == close)
                --colorBegin;
            return ColorMarkup{open, close + 1, text.substr(open + 1, comma - open - 1), text.substr(colorBegin, close - colorBegin)};
        }
        // Every opening brace before this closing one fails the same way: it
        // sees the same closing brace with fewer bytes before it.
        open = text.find('{', close + 1);
    }
    return std::nullopt;
}

std::optional<EventMarkup> findEventMarkup(std::string_view text, size_t from)
{
    size_t open = text.find(kEventOpenTag, from);
    while (open != std::string_view::npos) {
        const size_t inner = open + kEventOpenTag.size();
        const size_t close = text.find(kEventCloseTag, inner);
        if (close == std::string_view::npos)
            return std::nullopt;
        size_t lineBreak = inner;
        while (lineBreak < close && !isLineBreak(text[lineBreak]))
            ++lineBreak;
        if (lineBreak == close)
            return EventMarkup{open, close + kEventCloseTag.size(), text.substr(inner, close - inner)};
        // An opening tag before the line break meets it before any closing tag.
        open = text.find(kEventOpenTag, lineBreak + 1);
    }
    return std::nullopt;
}

}
