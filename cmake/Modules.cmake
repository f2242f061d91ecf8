# Helpers that turn folders into libraries or test executables.
# Sources are picked up from the folders themselves, so adding a file needs no edit here.

# tidefire_module(NAME DIRS dir... [DEPS ...]) : static library from the .cpp files below the DIRS.
function(tidefire_module name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    tidefire_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tidefire_engine_module(NAME [DEPS ...]) : engine/<NAME> as tidefire_engine_<NAME>, part of tidefire_engine.
function(tidefire_engine_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  tidefire_module(tidefire_engine_${name} DIRS . DEPS tidefire_engine_core ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY TIDEFIRE_ENGINE_MODULES tidefire_engine_${name})
endfunction()

# tidefire_test(NAME DIRS dir... [DEPS ...] [DRIVER_LEAKS]) : one gtest executable, its tests
# discovered by ctest. DRIVER_LEAKS: the tests open real windows, whose system GL driver leaks a
# little memory at exit that the sanitizer build cannot attribute; leak checking is off for them.
function(tidefire_test name)
  cmake_parse_arguments(ARG "DRIVER_LEAKS" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  tidefire_warnings(${name})
  include(GoogleTest)
  # Tests find the content through the source tree's assets/ path compiled into the build.
  if(ARG_DRIVER_LEAKS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# tidefire_bench(NAME DIRS dir... [DEPS ...]) : benchmark executable bench_NAME (Google Benchmark or a
# plain main that prints its figures last, one per line, as "name: value unit").
function(tidefire_bench name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_executable(bench_${name} ${sources})
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  tidefire_warnings(bench_${name})
endfunction()
