#pragma once

// Compiled selectors by their exact text, shared by every query and rule
// application of the process. It holds at most kMaxCachedSelectors; past
// that it lets go of one entry for each new one. An entry is shared: a match
// that holds it keeps it alive however the cache changes meanwhile.

#include "htmlselector.h"

#include <cstddef>
#include <string_view>

namespace html {

constexpr size_t kMaxCachedSelectors = 4096;

// Compiles the text on first use; empty compiled forms are kept as well.
CompiledSelectorPtr getCachedSelector(std::string_view selector);
size_t cachedSelectorCount();

}
