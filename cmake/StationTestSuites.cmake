# Read by CTest (not by the configure step) through the include file station_add_test writes: lists
# the cases of a GoogleTest executable and adds one CTest test per test suite, which runs the
# suite's cases in one process. Starting a sanitizer build of a test executable costs about a
# third of a second of CPU, more than most cases; per case it was most of the tests' time.
#
# Each case keeps a bound of its own: the test main ends the process when one case runs past
# STATION_CASE_TIMEOUT seconds and names it. The CTest timeout of a suite is the sum of its cases'
# bounds, a backstop only. Cases the LONG filter names get the long bound; a suite that has both
# kinds is run as two tests ("Suite" and "Suite.long").
#
# The list is kept in OUT and made again when the executable or this file is newer.

set(STATION_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# station_split_gtest_list(OUTPUT VAR) sets VAR to "suite|case" entries in the listing's order.
function(station_split_gtest_list listing var)
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(entries)
  set(suite)
  foreach(line IN LISTS lines)
    # A parameterised case or suite prints its parameter after "  #".
    string(REGEX REPLACE " +#.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  +([^ ].*)$")
      list(APPEND entries "${suite}|${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${var} "${entries}" PARENT_SCOPE)
endfunction()

function(station_list_gtest_cases exe workdir filter var)
  execute_process(COMMAND "${exe}" --gtest_list_tests "--gtest_filter=${filter}"
    WORKING_DIRECTORY "${workdir}" RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors
    TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not list the test cases of ${exe} (${status}):\n${listing}\n${errors}")
  endif()
  station_split_gtest_list("${listing}" entries)
  set(${var} "${entries}" PARENT_SCOPE)
endfunction()

# Appends to the text in OUT_TEXT the add_test call of one suite test.
function(station_suite_test_text out_text name filter cases bound)
  list(LENGTH cases count)
  math(EXPR total "${count} * ${bound} + 60")
  set(environment "QT_QPA_PLATFORM=offscreen;STATION_CASE_TIMEOUT=${bound}")
  if(ARG_ENVIRONMENT)
    string(APPEND environment ";${ARG_ENVIRONMENT}")
  endif()
  set(call "add_test([==[${ARG_PREFIX}${name}]==] [==[${ARG_EXE}]==] [==[--gtest_filter=${filter}]==] --gtest_also_run_disabled_tests)\n")
  string(APPEND call "set_tests_properties([==[${ARG_PREFIX}${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKDIR}]==]"
    " LABELS [==[${ARG_LABEL}]==] TIMEOUT ${total} COST ${count} SKIP_RETURN_CODE 77"
    " ENVIRONMENT [==[${environment}]==]")
  if(ARG_LOCK)
    string(APPEND call " RESOURCE_LOCK [==[${ARG_LOCK}]==]")
  endif()
  string(APPEND call ")\n")
  set(${out_text} "${${out_text}}${call}" PARENT_SCOPE)
endfunction()

# station_add_test_suites(EXE path WORKDIR dir LABEL label TIMEOUT s OUT file [PREFIX text]
#                         [FILTER gtest-filter] [LONG gtest-filter LONG_TIMEOUT s] [LOCK name]
#                         [ENVIRONMENT var=value...])
# FILTER: only the cases it names; PREFIX goes in front of every test's name.
function(station_add_test_suites)
  cmake_parse_arguments(ARG "" "EXE;WORKDIR;LABEL;TIMEOUT;OUT;PREFIX;FILTER;LONG;LONG_TIMEOUT;LOCK" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_FILTER)
    set(ARG_FILTER "*")
  endif()
  set(out "${ARG_OUT}")
  # CMAKE_CURRENT_LIST_FILE is the include file that calls this (it holds the arguments).
  if(NOT EXISTS "${out}" OR NOT "${out}" IS_NEWER_THAN "${ARG_EXE}" OR
     NOT "${out}" IS_NEWER_THAN "${STATION_TEST_SUITES_SCRIPT}" OR
     NOT "${out}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
    station_list_gtest_cases("${ARG_EXE}" "${ARG_WORKDIR}" "${ARG_FILTER}" all)
    set(long_cases)
    if(ARG_LONG)
      station_list_gtest_cases("${ARG_EXE}" "${ARG_WORKDIR}" "${ARG_LONG}" long_cases)
    endif()
    # The suites in the listing's order, each with its ordinary and its long cases.
    set(suites)
    foreach(entry IN LISTS all)
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 suite)
      list(GET parts 1 case)
      string(MD5 key "${suite}")
      list(FIND suites "${suite}" at)
      if(at EQUAL -1)
        list(APPEND suites "${suite}")
        set(plain_${key})
        set(long_${key})
      endif()
      list(FIND long_cases "${entry}" at)
      if(NOT at EQUAL -1)
        list(APPEND long_${key} "${suite}.${case}")
      else()
        list(APPEND plain_${key} "${suite}.${case}")
      endif()
    endforeach()
    set(text "# Made by cmake/StationTestSuites.cmake from the cases of ${ARG_EXE}.\n")
    foreach(suite IN LISTS suites)
      string(MD5 key "${suite}")
      set(long_name "${suite}")
      if(plain_${key})
        # Listed by name when the run's filter or the long cases leave some of the suite out.
        set(filter "${suite}.*")
        if(long_${key} OR NOT ARG_FILTER STREQUAL "*")
          string(REPLACE ";" ":" filter "${plain_${key}}")
        endif()
        if(long_${key})
          set(long_name "${suite}.long")
        endif()
        station_suite_test_text(text "${suite}" "${filter}" "${plain_${key}}" "${ARG_TIMEOUT}")
      endif()
      if(long_${key})
        string(REPLACE ";" ":" filter "${long_${key}}")
        station_suite_test_text(text "${long_name}" "${filter}" "${long_${key}}" "${ARG_LONG_TIMEOUT}")
      endif()
    endforeach()
    file(WRITE "${out}" "${text}")
  endif()
  include("${out}")
endfunction()
