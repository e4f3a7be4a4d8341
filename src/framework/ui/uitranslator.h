#pragma once

// Style texts to the framework's enumerations. Text that names nothing gives
// the enumeration's "none" value; nothing here fails.

#include <framework/core/const.h>

#include <string>

namespace Fw {

// Lower-cased, every blank removed: "Top Left" and "topleft" are one word.
AlignmentFlag parseAlignment(std::string text);
AnchorEdge parseAnchorEdge(std::string text);
// Lower-cased and trimmed at both ends only.
AutoFocusPolicy parseAutoFocusPolicy(std::string text);

}
