#pragma once

// One HTML document that g_html keeps: its node tree, the module whose
// folder holds it, the style sheets its "style" and "link" elements brought,
// and the radio groups its radio buttons joined.

#include <framework/html/css/cssparser.h>
#include <framework/html/tree/htmlstringkeys.h>
#include <framework/html/tree/htmltreenode.h>
#include <framework/ui/declarations.h>

#include <memory>
#include <string>
#include <vector>

namespace html {

// A radio button's "name" to the group widget the scripts made for it.
using RadioGroups = TextKeyMap<UIWidgetPtr>;

struct HtmlDocument
{
    HtmlTreeNodePtr root;
    // Empty in a stored document; the parsed fragment in the working copy
    // that a fragment is processed on.
    HtmlTreeNodePtr fragmentRoot;
    std::string moduleName;
    std::vector<css::StyleSheet> styleSheets;
    // Shared with the working copies, so that the groups a fragment's radio
    // buttons make stay with the document and go when it is destroyed.
    std::shared_ptr<RadioGroups> radioGroups = std::make_shared<RadioGroups>();
};

}
