#pragma once

// The attributes of old HTML that say how an element looks ("width",
// "bgcolor", "align", "valign", "hspace", "border", "cellpadding" ...), read
// as the CSS declarations they stand for. Tables, rows, cells, images,
// paragraphs, divisions and headings have them; other elements give none.

#include "htmlstylecascade.h"

#include <string>
#include <utility>
#include <vector>

namespace html {

class HtmlPresentationalAttributes
{
public:
    using Declarations = std::vector<std::pair<std::string, std::string>>;

    // The declarations of the element's attributes, in the order they are
    // merged (the first of a property wins); the names of the attributes
    // read as style go into `consumed`, whether or not they gave anything.
    static Declarations collect(const HtmlTreeNode& element, ConsumedAttributes& consumed);
};

}
