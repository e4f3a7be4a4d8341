#pragma once

// Conversions between the geometry and colour values and their text forms
// that never fail: a text that does not convert gives the caller's default
// and one line "CAST ERROR: failed to cast value of type '...' to type '...'"
// on standard error, which reaches whoever runs the program but not the log.
//
// Text forms: a Rect is "x y width height", a Point "x y", a Size
// "width height", all decimal; a Color is written "#rrggbbaa" and read in
// any form the colour parser takes. A text converts only when it holds the
// fields and nothing else, trailing blanks included.

#include <framework/core/color.h>
#include <framework/core/rect.h>

#include <string>
#include <string_view>

namespace stdext {

// Defined for To of Rect, Point, Size and Color from a std::string_view, and
// for a std::string To from any of the four.
template<typename To, typename From>
To castOrDefault(const From& from, const To& defaultValue);

}
