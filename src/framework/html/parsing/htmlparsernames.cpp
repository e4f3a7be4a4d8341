/*
 * Makes a set of lower-case tag names, to match names the tokenizer has lowered.
 */
#include "htmlparsernames.h"

#include <iterator>

namespace {

constexpr std::string_view kTextCollectingElements[] = {"script", "style", "title", "textarea", "option"};

} // namespace

HtmlNameSet makeTextCollectingElements()
{
    return {std::begin(kTextCollectingElements), std::end(kTextCollectingElements)};
}
