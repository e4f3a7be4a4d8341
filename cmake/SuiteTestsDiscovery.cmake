# Run by ctest for each test program (see SuiteTests.cmake): lists the
# program's suites again whenever the program or its settings are newer than
# the last list, and adds one test per suite.
if(NOT EXISTS "${ZB_TEST_PROGRAM}")
    add_test("${ZB_TEST_TARGET}.NOT_BUILT" "${ZB_TEST_PROGRAM}")
    return()
endif()

if(NOT EXISTS "${ZB_TEST_LIST_FILE}" OR "${ZB_TEST_PROGRAM}" IS_NEWER_THAN "${ZB_TEST_LIST_FILE}"
   OR "${ZB_TEST_SETTINGS_FILE}" IS_NEWER_THAN "${ZB_TEST_LIST_FILE}")
    execute_process(COMMAND "${ZB_TEST_PROGRAM}" --gtest_list_tests
        WORKING_DIRECTORY "${ZB_TEST_WORKING_DIRECTORY}"
        OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ZB_TEST_PROGRAM} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
    endif()

    set(content "")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        # Suite lines start in the first column and end with a dot; a typed
        # or parameterised suite carries a comment after it.
        if(line MATCHES "^([^ #][^ ]*)\\.")
            set(suite "${CMAKE_MATCH_1}")
            set(name "${ZB_TEST_TARGET}.${suite}")
            string(REPLACE "/" "_" report "${name}")
            string(APPEND content
                "add_test(\"${name}\" \"${ZB_TEST_PROGRAM}\" \"--gtest_filter=${suite}.*\" "
                "\"--gtest_output=xml:${ZB_TEST_RESULTS_DIR}/${report}.xml\")\n"
                "set_tests_properties(\"${name}\" PROPERTIES WORKING_DIRECTORY \"${ZB_TEST_WORKING_DIRECTORY}\" "
                "TIMEOUT \"${ZB_TEST_TIMEOUT}\" ENVIRONMENT \"${ZB_TEST_ENVIRONMENT}\")\n")
            if(ZB_TEST_FAIL_REGULAR_EXPRESSION)
                string(APPEND content
                    "set_tests_properties(\"${name}\" PROPERTIES FAIL_REGULAR_EXPRESSION \"${ZB_TEST_FAIL_REGULAR_EXPRESSION}\")\n")
            endif()
        endif()
    endforeach()
    file(WRITE "${ZB_TEST_LIST_FILE}" "${content}")
endif()
include("${ZB_TEST_LIST_FILE}")
