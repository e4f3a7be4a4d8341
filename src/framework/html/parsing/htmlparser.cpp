/*
 * Reads a text in one pass, the tokenizer feeding a tree builder.
 */
#include "htmlparser.h"

#include "htmltokenizer.h"
#include "htmltreebuilder.h"

namespace html {

HtmlTreeNodePtr parseHtml(std::string_view text, HtmlTrust trust)
{
    HtmlTreeBuilder builder(trust);
    tokenizeHtml(text, builder);
    return builder.finish();
}

}
