#pragma once

// The HTML reader's own name set, beside the void elements and the
// elements that close a "p" (framework/ui/html/htmlnames.h), and like them
// built once during start-up.

#include <framework/ui/html/htmlnames.h>

// Elements whose text is kept on the element itself, whitespace and all,
// instead of becoming text nodes; no bindings are looked for in it.
HtmlNameSet makeTextCollectingElements();

extern const HtmlNameSet textCollectingElements;
