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
