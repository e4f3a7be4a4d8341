/*
 * Writes geometry and colour values as text through their stream operators, and reads them back
 * with readWholeText, which decides whether the text converts. The template's body is visible only
 * here, so other files can link only against the instantiations at the end; a new pair of types
 * needs a line there.
 */
#include "textcast.h"

#include "casttypes.h"

#include <framework/core/cast.h>
#include <framework/core/exception.h>

#include <iostream>
#include <sstream>

namespace stdext {

namespace {

template<typename To>
void reportCastError()
{
    cast_exception error;
    // The source type is fixed, as only the reading direction can get here.
    setCastTypes<std::string_view, To>(error);
    std::cerr << "CAST ERROR: " << error.what() << '\n';
}

}

template<typename To, typename From>
To castOrDefault(const From& from, const To& defaultValue)
{
    if constexpr (std::is_same_v<To, std::string>) {
        std::ostringstream out;
        out << from;
        // Calling str() on an rvalue lets the buffer be moved out; `defaultValue` plays no part in
        // this direction.
        return std::move(out).str();
    } else {
        static_assert(std::is_same_v<From, std::string_view>);
        To value;
        if (!stdext::readWholeText(from, value)) {
            reportCastError<To>();
            return defaultValue;
        }
        return value;
    }
}

template Rect castOrDefault(const std::string_view&, const Rect&);
template Point castOrDefault(const std::string_view&, const Point&);
template Size castOrDefault(const std::string_view&, const Size&);
template Color castOrDefault(const std::string_view&, const Color&);
template std::string castOrDefault(const Rect&, const std::string&);
template std::string castOrDefault(const Point&, const std::string&);
template std::string castOrDefault(const Size&, const std::string&);
template std::string castOrDefault(const Color&, const std::string&);

}
