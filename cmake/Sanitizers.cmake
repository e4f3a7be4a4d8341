if(ZB_SANITIZE)
    message(STATUS "Building with sanitizers: ${ZB_SANITIZE}")
    add_compile_options(-fsanitize=${ZB_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZB_SANITIZE})
    if(ZB_SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # asio orders its handlers with standalone fences, which the thread
        # sanitizer does not model; GCC says so at every use.
        add_compile_options(-Wno-tsan)
    endif()
    if(ZB_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

if(ZB_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets need clang (CXX=clang++-14)")
    endif()
    # The program's code is instrumented for coverage, for the fuzz targets
    # that link it: src/ and fuzz/ add these options. The tests' and the
    # benchmarks' own code is never fuzzed and compiles without them.
    set(ZB_FUZZ_COVERAGE_OPTIONS -fsanitize=fuzzer-no-link)
endif()
