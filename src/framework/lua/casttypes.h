#pragma once

// The text of a failed conversion between two native types, named as
// failure messages name them. It lives here, beside the type names, since
// the exception itself belongs to the core, which cannot see them.

#include "typenames.h"

#include <framework/core/exception.h>

namespace stdext {

// Sets the text of `error`, about to be thrown, to the failed conversion from
// From to To: "failed to cast value of type '...' to type '...'".
template<typename From, typename To>
void setCastTypes(cast_exception& error)
{
    error.setText("failed to cast value of type '" + type_name<From>() + "' to type '" + type_name<To>() + "'");
}

}
