/*
 * Runs the tokenizer over the text with a tree builder receiving its calls.
 */
#include "htmlparser.h"

#include "htmltokenizer.h"
#include "htmltreebuilder.h"

namespace html {

HtmlNodePtr parseHtml(std::string_view text)
{
    HtmlTreeBuilder builder;
    tokenizeHtml(text, builder);
    return builder.finish();
}

}
