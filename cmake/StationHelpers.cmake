# Helpers shared by every folder's CMakeLists.txt.

# STATION_PCH: the library's and the program's targets parse the heavy third-party headers
# (cmake/StationPch.h) once per target. The test build turns it on; it costs
# about half of the compiler's and clang-tidy's time per source otherwise. A source still includes
# what it uses: the Release build (no precompiled header) shows it for the library and the
# program; the test sources are compiled without it (station_add_test).
option(STATION_PCH "Precompile the standard library and Qt headers per library and program target" OFF)
if(STATION_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Without the headers' time stamps in it, ccache can reuse what it compiled against the header.
  list(APPEND CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH -Xclang -fno-pch-timestamp)
endif()
function(station_precompile_headers target)
  if(STATION_PCH)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/StationPch.h ${ARGN})
  endif()
endfunction()

# station_add_library(NAME SOURCES ... DEPS ... [PREFIX folder])
# A static library of one layer. Its headers are included by folder and name ("system/Variant.h",
# "db/DataSet.h", "grid/base/GridsEh.h", "app/StationLink.h"); PREFIX puts the folder under a parent
# name ("grid" for the library's folders). Each library gets an include root of its own in the
# build folder that holds a link to its folder and nothing else, so a target sees the headers of
# its own layer and of the layers it links (DEPS), never those of a layer above it.
function(station_add_library name)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  get_filename_component(layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  if(ARG_PREFIX)
    set(layer ${ARG_PREFIX}/${layer})
  endif()
  get_filename_component(linkParent ${root}/${layer} DIRECTORY)
  file(MAKE_DIRECTORY ${linkParent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${layer} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  station_precompile_headers(${name})
endfunction()

# station_add_test(NAME LABEL layer SOURCES ... DEPS ... [TIMEOUT s] [LOCK name]
#                  [LONG_CASES filter LONG_TIMEOUT s])
# One GoogleTest executable per layer; every test suite of it becomes a CTest test with the layer's
# label, whose cases run in one process (cmake/StationTestSuites.cmake, read when CTest starts).
# TIMEOUT (120 s by default) bounds each case; the cases the GoogleTest filter LONG_CASES names
# get LONG_TIMEOUT instead: cases whose work is thousands of steps (a code table's queries and
# FLASH pages), which a busy machine stretches far beyond their second or two.
# LOCK: test suites that must not run beside each other (they start whole programs) share a lock.
# Widgets run on Qt's offscreen platform. The test sources are compiled without the precompiled
# header, so the build itself shows a test source that does not include what it uses.
function(station_add_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;LOCK;LONG_CASES;LONG_TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_LONG_TIMEOUT)
    set(ARG_LONG_TIMEOUT ${ARG_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} station_test_main GTest::gtest GTest::gmock)
  # The test main sets STATION_SOURCE_DIR and STATION_BINARY_DIR itself.
  station_register_suites(${name} LABEL ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} LOCK "${ARG_LOCK}"
    LONG_CASES "${ARG_LONG_CASES}" LONG_TIMEOUT ${ARG_LONG_TIMEOUT})
endfunction()

# station_register_suites(TARGET LABEL layer TIMEOUT s [PREFIX text] [FILTER gtest-filter]
#                         [LOCK name] [LONG_CASES filter LONG_TIMEOUT s] [ENVIRONMENT var=value...])
# Registers the test suites of a GoogleTest executable with CTest (station_add_test does it once
# for every executable; a second registration with a PREFIX runs cases again under other
# conditions, given by ENVIRONMENT).
function(station_register_suites name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;LOCK;LONG_CASES;LONG_TIMEOUT;PREFIX;FILTER" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_LONG_TIMEOUT)
    set(ARG_LONG_TIMEOUT ${ARG_TIMEOUT})
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name}${ARG_PREFIX}_suites)
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"include([==[${PROJECT_SOURCE_DIR}/cmake/StationTestSuites.cmake]==])
if(EXISTS [==[$<TARGET_FILE:${name}>]==])
  station_add_test_suites(EXE [==[$<TARGET_FILE:${name}>]==] WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]
    LABEL [==[${ARG_LABEL}]==] TIMEOUT [==[${ARG_TIMEOUT}]==] OUT [==[${base}.cmake]==]
    PREFIX [==[${ARG_PREFIX}]==] FILTER [==[${ARG_FILTER}]==] LOCK [==[${ARG_LOCK}]==]
    LONG [==[${ARG_LONG_CASES}]==] LONG_TIMEOUT [==[${ARG_LONG_TIMEOUT}]==]
    ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])
else()
  add_test(${name}${ARG_PREFIX}_NOT_BUILT ${name}${ARG_PREFIX}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# station_fuzz_instrument(TARGET)
# Compiles TARGET and every library of ours it links, directly or through other libraries, with
# libFuzzer's coverage instrumentation, so that a fuzzer's feedback reaches into all the code it
# calls. Only that code carries it: the instrumentation makes objects bigger and slower to compile,
# and every test process would pay for its tables at start and at the leak check on exit.
function(station_fuzz_instrument target)
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(type ${target} TYPE)
  if(NOT imported AND type STREQUAL "INTERFACE_LIBRARY")
    # An umbrella such as "grid": instrument what it links (a whole-archive link names its library
    # inside the generator expression).
    get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS deps)
      string(REGEX REPLACE "^\\$<LINK_LIBRARY:[^,]+,([^>]+)>$" "\\1" dep "${dep}")
      if(TARGET ${dep})
        station_fuzz_instrument(${dep})
      endif()
    endforeach()
    return()
  endif()
  if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_property(done TARGET ${target} PROPERTY STATION_FUZZ_INSTRUMENTED)
  if(done)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY STATION_FUZZ_INSTRUMENTED ON)
  set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
  get_target_property(deps ${target} LINK_LIBRARIES)
  foreach(dep IN LISTS deps)
    if(TARGET ${dep})
      station_fuzz_instrument(${dep})
    endif()
  endforeach()
endfunction()

# station_add_fuzzer(NAME SOURCES ... DEPS ... [INSTRUMENT target...])
# A libFuzzer target, built only with STATION_FUZZ; CTest runs it for STATION_FUZZ_SECONDS
# (60 by default) with the label "fuzz". INSTRUMENT names the only libraries of ours that get the
# coverage feedback (the code that reads the input), instead of everything the target links:
# for a target over the grid, instrumenting the whole widget stack would make every grid and
# program test slower to build and to start.
set(STATION_FUZZ_SECONDS 60 CACHE STRING "Seconds each fuzz target runs under CTest")
function(station_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;INSTRUMENT" ${ARGN})
  if(NOT STATION_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(ARG_INSTRUMENT)
    foreach(target IN ITEMS ${name} ${ARG_INSTRUMENT})
      get_property(done TARGET ${target} PROPERTY STATION_FUZZ_INSTRUMENTED)
      if(NOT done)
        set_property(TARGET ${target} PROPERTY STATION_FUZZ_INSTRUMENTED ON)
        set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
      endif()
    endforeach()
  else()
    station_fuzz_instrument(${name})
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-seeds/${name})
  if(EXISTS ${seeds})
    add_test(NAME ${name} COMMAND ${name} -max_total_time=${STATION_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=4096 ${corpus} ${seeds})
  else()
    add_test(NAME ${name} COMMAND ${name} -max_total_time=${STATION_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=4096 ${corpus})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
endfunction()
