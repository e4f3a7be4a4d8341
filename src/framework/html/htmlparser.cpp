#include "htmlparser.h"

#include "htmlcharacters.h"
#include "htmltreebuilder.h"

namespace html {

namespace {

using namespace detail;

bool startsMarkup(std::string_view text, size_t at)
{
    if (at + 1 >= text.size())
        return false;
    const char next = text[at + 1];
    return hasClass(next, kLetter) || next == '/' || next == '!';
}

// The next "<" from `from` on that starts markup; the end of the text when
// none does.
size_t findMarkup(std::string_view text, size_t from)
{
    for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (startsMarkup(text, at))
            return at;
    }
    return text.size();
}

std::string lowered(std::string_view name)
{
    std::string result(name);
    for (char& c : result)
        c = lowerAscii(c);
    return result;
}

// Past the character after `close`, or the end of the text when there was
// no closer.
size_t after(std::string_view text, size_t close, size_t length)
{
    return close == std::string_view::npos ? text.size() : close + length;
}

std::string_view upTo(std::string_view text, size_t begin, size_t close)
{
    return text.substr(begin, (close == std::string_view::npos ? text.size() : close) - begin);
}

size_t readComment(std::string_view text, size_t position, HtmlTreeBuilder& builder)
{
    const size_t begin = position + 4;
    const size_t close = text.find("-->", begin);
    builder.comment(upTo(text, begin, close));
    return after(text, close, 3);
}

size_t readDeclaration(std::string_view text, size_t position, HtmlTreeBuilder& builder)
{
    const size_t begin = position + 2;
    const size_t close = text.find('>', begin);
    builder.declaration(upTo(text, begin, close));
    return after(text, close, 1);
}

size_t readEndTag(std::string_view text, size_t position, HtmlTreeBuilder& builder)
{
    const size_t begin = position + 2;
    const size_t end = skipClass(text, begin, kTagName);
    builder.endTag(lowered(text.substr(begin, end - begin)));
    return after(text, text.find('>', end), 1);
}

// Where "</" + name + ">" starts, in any case, or the end of the text.
size_t findRawTextEnd(std::string_view text, size_t from, std::string_view name)
{
    for (size_t at = text.find("</", from); at != std::string_view::npos; at = text.find("</", at + 2)) {
        const size_t close = at + 2 + name.size();
        if (close >= text.size())
            break;
        bool matches = text[close] == '>';
        for (size_t i = 0; matches && i < name.size(); ++i)
            matches = lowerAscii(text[at + 2 + i]) == name[i];
        if (matches)
            return at;
    }
    return text.size();
}

size_t readStartTag(std::string_view text, size_t position, HtmlTreeBuilder& builder)
{
    HtmlTreeBuilder::StartTag tag;
    const size_t begin = position + 1;
    position = skipClass(text, begin, kTagName);
    tag.name = lowered(text.substr(begin, position - begin));
    parseHtmlAttributes(tag.attributes, tag.classes, text, position);
    if (position < text.size() && text[position] == '/') {
        tag.selfClosing = true;
        ++position;
    }
    if (position < text.size() && text[position] == '>')
        ++position;
    if (tag.selfClosing || (tag.name != "script" && tag.name != "style")) {
        builder.startTag(std::move(tag));
        return position;
    }
    const size_t close = findRawTextEnd(text, position, tag.name);
    std::string content(text.substr(position, close - position));
    position = close == text.size() ? close : close + tag.name.size() + 3;
    builder.rawTextElement(std::move(tag), std::move(content));
    return position;
}

} // namespace

HtmlNodePtr parseHtml(std::string_view text)
{
    HtmlTreeBuilder builder;
    for (size_t position = 0; position < text.size();) {
        if (text[position] != '<' || !startsMarkup(text, position)) {
            const size_t end = findMarkup(text, position + 1);
            builder.text(text.substr(position, end - position));
            position = end;
        } else if (text.compare(position, 4, "<!--") == 0) {
            position = readComment(text, position, builder);
        } else if (text[position + 1] == '!') {
            position = readDeclaration(text, position, builder);
        } else if (text[position + 1] == '/') {
            position = readEndTag(text, position, builder);
        } else {
            position = readStartTag(text, position, builder);
        }
    }
    return builder.finish();
}

}
