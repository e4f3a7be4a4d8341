/*
 * Turns the text of a start tag into a map of attributes and a list of class names. One loop skips
 * white space, reads a name, then an optional value, and moves the shared position forward until
 * endsTag() stops it.
 */
#include "htmlattributes.h"

#include "htmlcharacters.h"
#include "htmlentities.h"

namespace html {

namespace {

using namespace detail;

constexpr size_t kUsualAttributes = 4;

// A "/" ends the tag only right before ">"; elsewhere the caller steps over it.
bool endsTag(std::string_view text, size_t position)
{
    return position >= text.size() || text[position] == '>' ||
        (text[position] == '/' && position + 1 < text.size() && text[position + 1] == '>');
}

std::string_view readValue(std::string_view text, size_t& position)
{
    if (position >= text.size())
        return {};
    const char quote = text[position];
    if (quote == '"' || quote == '\'') {
        const size_t close = text.find(quote, position + 1);
        // A quote that is never closed takes the rest of the text as its value.
        const size_t end = close == std::string_view::npos ? text.size() : close;
        const std::string_view value = text.substr(position + 1, end - position - 1);
        position = close == std::string_view::npos ? end : end + 1;
        return value;
    }
    // A "/" belongs to the value ("href=/x"): only white space or ">" ends it.
    const size_t begin = position;
    while (position < text.size() && !isHtmlWhite(text[position]) && text[position] != '>')
        ++position;
    return text.substr(begin, position - begin);
}

// Splits just as addClassTokens() does, so that its reserve fits exactly.
size_t countTokens(std::string_view value)
{
    size_t count = 0;
    for (size_t at = skipWhite(value, 0); at < value.size(); at = skipWhite(value, at)) {
        ++count;
        while (at < value.size() && !isHtmlWhite(value[at]))
            ++at;
    }
    return count;
}

void addClassTokens(std::vector<std::string>& classes, std::string_view value)
{
    classes.reserve(classes.size() + countTokens(value));
    for (size_t at = skipWhite(value, 0); at < value.size(); at = skipWhite(value, at)) {
        const size_t begin = at;
        while (at < value.size() && !isHtmlWhite(value[at]))
            ++at;
        classes.emplace_back(value.substr(begin, at - begin));
    }
}

} // namespace

void parseHtmlAttributes(Attributes& attributes, std::vector<std::string>& classes, std::string_view text, size_t& position)
{
    for (position = skipWhite(text, position); !endsTag(text, position); position = skipWhite(text, position)) {
        const size_t begin = position;
        position = skipClass(text, position, kAttributeName);
        if (position == begin) {
            // Without this step a character that starts no name would hold the loop in place
            // forever.
            ++position;
            continue;
        }
        std::string name(text.substr(begin, position - begin));
        for (char& c : name)
            c = lowerAscii(c);
        position = skipWhite(text, position);
        std::string value;
        if (position < text.size() && text[position] == '=') {
            position = skipWhite(text, position + 1);
            // Decoded only after the value's end is found, so an encoded quote or ">" stays part
            // of the value.
            appendDecodedHtml(value, readValue(text, position));
        }
        // The tokens go to the list, and the whole value still enters the map below.
        if (name == "class")
            addClassTokens(classes, value);
        // Room for the few attributes a tag has, in one allocation instead
        // of one for each growth.
        if (attributes.empty())
            attributes.reserve(kUsualAttributes);
        attributes.insert_or_assign(std::move(name), std::move(value));
    }
}

// An empty name counts as script too. The "on" test is case-sensitive and relies on names
// lower-cased as parseHtmlAttributes() does.
bool isScriptAttributeName(std::string_view name)
{
    const bool startsWithLetter = !name.empty() && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
    return !startsWithLetter || name.starts_with("on");
}

}
