# Read by ctest once the Vulkan test program's suites are listed (see
# tests/CMakeLists.txt): each suite fails on any error that the validation
# layer reports.
file(STRINGS "${ZB_VULKAN_SUITES}" lines REGEX "^add_test")
foreach(line IN LISTS lines)
    if(line MATCHES "^add_test\\(\"([^\"]+)\"")
        set_tests_properties("${CMAKE_MATCH_1}" PROPERTIES FAIL_REGULAR_EXPRESSION "Validation Error")
    endif()
endforeach()
