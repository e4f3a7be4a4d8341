#pragma once

#include <string_view>
#include <unordered_map>
#include <unordered_set>

// The fixed names the HTML layer translates markup by. Each table is built
// once during start-up and only read afterwards; keys compare exactly
// (case-sensitive).

using HtmlNameMap = std::unordered_map<std::string_view, std::string_view>;
using HtmlNameSet = std::unordered_set<std::string_view>;

// Attribute names of an img element applied under a widget style name instead.
HtmlNameMap makeImageAttributeAliases();
// CSS properties whose declared values an element hands down to its children.
HtmlNameSet makeInheritedCssProperties();
// Elements that never have content and are therefore never opened.
HtmlNameSet makeVoidElements();
// Elements whose start tag closes an open "p".
HtmlNameSet makeParagraphClosers();

extern const HtmlNameMap imageAttributeAliases;
extern const HtmlNameSet inheritedCssProperties;
extern const HtmlNameSet voidElements;
extern const HtmlNameSet paragraphClosers;
