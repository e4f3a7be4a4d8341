add_library(zb_warnings INTERFACE)
target_compile_options(zb_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers)
