# zb_add_suite_tests(<target> [WORKING_DIRECTORY <dir>] [TIMEOUT <seconds>]
#                    [FAIL_REGULAR_EXPRESSION <regex>] [ENVIRONMENT <var=value>...])
#
# One ctest entry per GoogleTest suite of the test program <target>, named
# "<target>.<suite>", so that `ctest -R LoggerTest` picks a suite and
# `ctest -R test_framework_core` a program, while a program starts once per
# suite rather than once per case. The suites are listed when ctest runs
# (after the build), as the program knows them. Each entry writes its cases'
# results to <build>/test-results/, where scripts/test.sh counts them. A
# suite whose output matches FAIL_REGULAR_EXPRESSION fails even when its
# cases pass.
set(ZB_SUITE_DISCOVERY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SuiteTestsDiscovery.cmake)

function(zb_add_suite_tests target)
    cmake_parse_arguments(SUITES "" "WORKING_DIRECTORY;TIMEOUT;FAIL_REGULAR_EXPRESSION" "ENVIRONMENT" ${ARGN})
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    set(results_dir ${CMAKE_BINARY_DIR}/test-results)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(ZB_TEST_PROGRAM \"$<TARGET_FILE:${target}>\")
set(ZB_TEST_TARGET \"${target}\")
set(ZB_TEST_LIST_FILE \"${list_file}\")
set(ZB_TEST_SETTINGS_FILE \"${include_file}\")
set(ZB_TEST_RESULTS_DIR \"${results_dir}\")
set(ZB_TEST_WORKING_DIRECTORY \"${SUITES_WORKING_DIRECTORY}\")
set(ZB_TEST_TIMEOUT \"${SUITES_TIMEOUT}\")
set(ZB_TEST_ENVIRONMENT \"${SUITES_ENVIRONMENT}\")
set(ZB_TEST_FAIL_REGULAR_EXPRESSION \"${SUITES_FAIL_REGULAR_EXPRESSION}\")
include(\"${ZB_SUITE_DISCOVERY_SCRIPT}\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
