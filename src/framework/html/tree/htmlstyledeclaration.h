#pragma once

#include <string>

// One CSS declaration as it applies to an element, kept on the element's node
// by the style application.
struct HtmlStyleDeclaration
{
    std::string value;
    // The html id of the widget whose element passed the declaration on;
    // empty when it matched this element itself.
    std::string origin;
    bool important = false;
    // It came from a rule whose selector is exactly "*".
    bool universal = false;
};
