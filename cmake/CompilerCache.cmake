# Every tree compiles through ccache when it is installed (scripts/setup.sh
# installs it), with the cache in the user's cache folder: a second build of
# the same code, in this checkout or in any other, takes its objects from
# there. cmake/compilercache.sh says how the keys leave the checkout's path
# out; Unity.cmake keeps it out of the unity sources, and the tests name it
# in one source alone.
option(ZB_CCACHE "Compile through ccache when it is installed" ON)
find_program(ZB_CCACHE_PROGRAM ccache)
if(ZB_CCACHE AND ZB_CCACHE_PROGRAM)
    message(STATUS "Compiling through ${ZB_CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/compilercache.sh ${ZB_CCACHE_PROGRAM} ${PROJECT_SOURCE_DIR})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # The line tables name the build directory ".", so that an object
        # does not carry the path of the checkout that first compiled it.
        add_compile_options(-fdebug-compilation-dir=.)
        # A precompiled header is used through the driver's -include, which
        # finds "<header>.pch" beside the header: ccache makes that path
        # relative, where it leaves the paths behind -Xclang as they are.
        # clang must not stamp the header with its time for ccache to use it.
        set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER>)
        list(APPEND CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH -Xclang -fno-pch-timestamp)
    endif()
endif()
