#pragma once

// The reader's pass over an HTML text: it finds each construct (text,
// comment, declaration, start tag, end tag, raw-text element) in document
// order and hands it to a sink, which decides what the construct becomes.
// The tree builder is the sink parseHtml uses; a sink that keeps nothing
// measures the pass alone.
//
// A sink has the members
//   void text(std::string_view raw);
//   void comment(std::string_view content);
//   void declaration(std::string_view content);
//   void startTag(HtmlStartTag tag);
//   void rawTextElement(HtmlStartTag tag, std::string content);
//   void endTag(std::string_view lowerName);
//
// A "<" starts markup only before an ASCII letter, "/" or "!"; elsewhere it
// is text. The pass is linear in the text.

#include "htmlattributes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace html {

// A start tag as read: lower-cased name, decoded attributes.
struct HtmlStartTag
{
    std::string name;
    Attributes attributes;
    std::vector<std::string> classes;
    bool selfClosing = false;
};

namespace detail {

// A construct's content as a view of the text, and where the text goes on.
struct HtmlConstruct
{
    std::string_view content;
    size_t next = 0;
};

bool startsMarkup(std::string_view text, size_t at);
// The next "<" from `from` on that starts markup; the end of the text when
// none does.
size_t findMarkup(std::string_view text, size_t from);
HtmlConstruct readComment(std::string_view text, size_t position);
HtmlConstruct readDeclaration(std::string_view text, size_t position);
// The lower-cased name, in `name`.
size_t readEndTag(std::string_view text, size_t position, std::string& name);
// The tag up to its ">"; true when a raw-text element's content follows.
bool readStartTag(std::string_view text, size_t& position, HtmlStartTag& tag);
// The content of a raw-text element up to its end tag, in any case.
HtmlConstruct readRawText(std::string_view text, size_t position, std::string_view name);

}

template<typename Sink>
void tokenizeHtml(std::string_view text, Sink& sink)
{
    using namespace detail;
    std::string endName;
    for (size_t position = 0; position < text.size();) {
        if (text[position] != '<' || !startsMarkup(text, position)) {
            const size_t end = findMarkup(text, position + 1);
            sink.text(text.substr(position, end - position));
            position = end;
        } else if (text.compare(position, 4, "<!--") == 0) {
            const HtmlConstruct comment = readComment(text, position);
            sink.comment(comment.content);
            position = comment.next;
        } else if (text[position + 1] == '!') {
            const HtmlConstruct declaration = readDeclaration(text, position);
            sink.declaration(declaration.content);
            position = declaration.next;
        } else if (text[position + 1] == '/') {
            position = readEndTag(text, position, endName);
            sink.endTag(endName);
        } else {
            HtmlStartTag tag;
            if (!readStartTag(text, position, tag)) {
                sink.startTag(std::move(tag));
                continue;
            }
            const HtmlConstruct raw = readRawText(text, position, tag.name);
            position = raw.next;
            sink.rawTextElement(std::move(tag), std::string(raw.content));
        }
    }
}

}
