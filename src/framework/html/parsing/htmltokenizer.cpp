/*
 * Finds where a construct of an HTML text ends and cuts out its content for the tokenizeHtml loop.
 * The readers of comments, declarations and tags expect `position` at a "<" that the loop has
 * already classified. A comment, declaration, end tag or raw text with no closer takes the rest of
 * the text instead of failing.
 */
#include "htmltokenizer.h"

#include "htmlcharacters.h"

namespace html::detail {

namespace {

// Past the closer, or the end of the text when there was none.
size_t after(std::string_view text, size_t close, size_t length)
{
    return close == std::string_view::npos ? text.size() : close + length;
}

std::string_view upTo(std::string_view text, size_t begin, size_t close)
{
    // `begin` must not exceed the size, or substr throws; the loop has seen the opening characters
    // before it.
    return text.substr(begin, (close == std::string_view::npos ? text.size() : close) - begin);
}

void lowerInto(std::string& out, std::string_view name)
{
    out.assign(name);
    for (char& c : out)
        c = lowerAscii(c);
}

} // namespace

bool startsMarkup(std::string_view text, size_t at)
{
    if (at + 1 >= text.size())
        return false;
    const char next = text[at + 1];
    return hasClass(next, kLetter) || next == '/' || next == '!';
}

size_t findMarkup(std::string_view text, size_t from)
{
    // In "a < b<i>" the "<" at 2 precedes a space and is passed over; the result is 5.
    for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (startsMarkup(text, at))
            return at;
    }
    return text.size();
}

HtmlConstruct readComment(std::string_view text, size_t position)
{
    const size_t begin = position + 4;
    const size_t close = text.find("-->", begin);
    return {upTo(text, begin, close), after(text, close, 3)};
}

HtmlConstruct readDeclaration(std::string_view text, size_t position)
{
    const size_t begin = position + 2;
    const size_t close = text.find('>', begin);
    return {upTo(text, begin, close), after(text, close, 1)};
}

size_t readEndTag(std::string_view text, size_t position, std::string& name)
{
    const size_t begin = position + 2;
    const size_t end = skipClass(text, begin, kTagName);
    lowerInto(name, text.substr(begin, end - begin));
    // Whatever stands between the name and the ">" is skipped.
    return after(text, text.find('>', end), 1);
}

bool readStartTag(std::string_view text, size_t& position, HtmlStartTag& tag)
{
    const size_t begin = position + 1;
    position = skipClass(text, begin, kTagName);
    lowerInto(tag.name, text.substr(begin, position - begin));
    parseHtmlAttributes(tag.attributes, tag.classes, text, position);
    if (position < text.size() && text[position] == '/') {
        tag.selfClosing = true;
        ++position;
    }
    if (position < text.size() && text[position] == '>')
        ++position;
    // A self-closing "script" has no content to read, so it reaches the sink as a plain start tag.
    return !tag.selfClosing && (tag.name == "script" || tag.name == "style");
}

HtmlConstruct readRawText(std::string_view text, size_t position, std::string_view name)
{
    for (size_t at = text.find("</", position); at != std::string_view::npos; at = text.find("</", at + 2)) {
        const size_t close = at + 2 + name.size();
        // Later candidates need even more room, so none of them can fit either.
        if (close >= text.size())
            break;
        // The ">" must follow the name at once. With "style" and "</style>" at 10, `close` is 17
        // and the text goes on at 18.
        bool matches = text[close] == '>';
        for (size_t i = 0; matches && i < name.size(); ++i)
            matches = lowerAscii(text[at + 2 + i]) == name[i];
        if (matches)
            return {text.substr(position, at - position), close + 1};
    }
    return {text.substr(position), text.size()};
}

}
