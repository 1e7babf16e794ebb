# Lists the test suites of a built test program for ctest (yarvo_test), one per line of
# --gtest_list_tests that starts in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam ...").
# Usage: cmake -D TEST_PROGRAM=<program> -D SUITES_FILE=<output> -P TestSuites.cmake
execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_PROGRAM} failed (${result}):\n${listing}${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    # Disabled suites stay out, and so does the entry that runs only inside a test's child process.
    if(NOT suite MATCHES "^DISABLED_" AND NOT suite STREQUAL "TestDeviceChild")
      list(APPEND suites "${suite}")
    endif()
  endif()
endforeach()
file(WRITE "${SUITES_FILE}.new" "set(yarvo_suites [==[${suites}]==])\n")
file(RENAME "${SUITES_FILE}.new" "${SUITES_FILE}")
