option(ZB_WARNINGS_AS_ERRORS "Fail the build on any warning (CI builds so)" OFF)

add_library(zb_warnings INTERFACE)
# -Wmissing-declarations: every function with external linkage is declared in
# a header first, so that a second definition of a cast or a push cannot
# silently win over the one its callers see.
target_compile_options(zb_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-missing-field-initializers
    -Wmissing-declarations
    $<IF:$<CXX_COMPILER_ID:GNU>,-Wshadow=local,-Wshadow-uncaptured-local>)
if(ZB_WARNINGS_AS_ERRORS)
    target_compile_options(zb_warnings INTERFACE -Werror)
endif()
