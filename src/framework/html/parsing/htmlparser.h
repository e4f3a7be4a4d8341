#pragma once

// The reader of HTML documents and fragments: any text gives a tree, in one
// forgiving pass, with nothing reported.
//
// The dialect is HTML with the widget translation's additions: attribute
// names with its punctuation ("*for", "*style", "(click)"), "{{ expr }}"
// bindings in text, which become binding text nodes, and "script" and
// "style" elements, wherever they stand, moved to the front of the root.
// A "<" starts markup only before an ASCII letter, "/" or "!"; elsewhere it
// is text. Outside text cannot make a binding by references: bindings are
// found before references are decoded, so "&#123;&#123;x}}" is the text
// "{{x}}".
//
// The pass is linear in the text, and the tree at most
// HtmlTreeBuilder::kMaxOpenElements elements deep below its root.

#include "htmlattributes.h"
#include "htmlentities.h"

#include <framework/html/tree/htmltreenode.h>

#include <string_view>

namespace html {

// A new root (tag "root") with the document's top-level nodes as children,
// and every element in its indexes.
HtmlTreeNodePtr parseHtml(std::string_view text, HtmlTrust trust = HtmlTrust::Trusted);

}
