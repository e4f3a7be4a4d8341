#include "textmarkup.h"

#include <vector>

namespace {

constexpr std::string_view kEventOpen = "[text-event]";
constexpr std::string_view kEventClose = "[/text-event]";

// A coloured text with its event tags replaced by their contents (a
// content ends at the first closing tag on the same line).
std::string withoutEventTags(std::string_view text)
{
    std::string out;
    size_t at = 0;
    // The first closing tag and line break after the latest content's start:
    // a later content that starts before them finds the same ones, so each
    // is searched for once and unclosed tags cost no scan to the end each.
    size_t close = 0;
    size_t lineEnd = 0;
    while (at < text.size()) {
        const size_t open = text.find(kEventOpen, at);
        if (open == std::string_view::npos)
            break;
        const size_t contentStart = open + kEventOpen.size();
        if (close != std::string_view::npos && close < contentStart)
            close = text.find(kEventClose, contentStart);
        // Nothing after this tag closes, so no later tag matches either.
        if (close == std::string_view::npos)
            break;
        if (lineEnd != std::string_view::npos && lineEnd < contentStart)
            lineEnd = text.find('\n', contentStart);
        if (lineEnd != std::string_view::npos && lineEnd < close) {
            // No match from this opening; the search goes on past its first byte.
            out.append(text.substr(at, open + 1 - at));
            at = open + 1;
            continue;
        }
        out.append(text.substr(at, open - at));
        std::string_view content = text.substr(contentStart, close - contentStart);
        if (!content.empty() && content.front() == '\x01')
            content.remove_prefix(1);
        out.append(content);
        at = close + kEventClose.size();
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

void addSegment(ColoredText& result, std::string_view text, const Color& color)
{
    if (text.empty())
        return;
    result.colors.emplace_back(static_cast<int>(result.plain.size()), color);
    result.plain.append(text);
}

}

ColoredText parseColorMarkup(std::string_view text, const Color& base)
{
    // For each byte, the last comma before it, and the first closing brace
    // at or after it: every candidate opening is then decided at once.
    const size_t size = text.size();
    std::vector<size_t> lastCommaBefore(size + 1, std::string_view::npos);
    for (size_t at = 1; at <= size; ++at)
        lastCommaBefore[at] = text[at - 1] == ',' ? at - 1 : lastCommaBefore[at - 1];
    std::vector<size_t> nextClose(size + 1, std::string_view::npos);
    for (size_t at = size; at-- > 0;)
        nextClose[at] = text[at] == '}' ? at : nextClose[at + 1];

    ColoredText result;
    bool matched = false;
    size_t segmentStart = 0;
    for (size_t open = 0; open < size; ++open) {
        if (text[open] != '{')
            continue;
        const size_t close = nextClose[open + 1 <= size ? open + 1 : size];
        if (close == std::string_view::npos)
            break;
        // The name runs to the last comma that leaves a colour after it.
        const size_t comma = lastCommaBefore[close - 1];
        if (close < open + 4 || comma == std::string_view::npos || comma < open + 2)
            continue;
        size_t colorStart = comma + 1;
        while (colorStart + 1 < close && text[colorStart] == ' ')
            ++colorStart;
        addSegment(result, text.substr(segmentStart, open - segmentStart), base);
        const std::string name = withoutEventTags(text.substr(open + 1, comma - open - 1));
        addSegment(result, name, Color(text.substr(colorStart, close - colorStart)));
        matched = true;
        segmentStart = close + 1;
        open = close;
    }
    if (!matched)
        return ColoredText{std::string(text), {}};
    addSegment(result, text.substr(segmentStart), base);
    return result;
}
