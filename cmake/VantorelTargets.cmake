# Helpers that keep each folder's CMakeLists short: a library is every .cpp of its folders,
# a test program is every .cpp of its test folder.

# vantorel_library(<target> DIRS <folder>... [DEPS <target>...] [INCLUDE <folder>])
function(vantorel_library target)
  cmake_parse_arguments(ARG "" "INCLUDE" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  if(ARG_INCLUDE)
    target_include_directories(${target} ${scope} ${ARG_INCLUDE})
  endif()
  if(ARG_DEPS)
    target_link_libraries(${target} ${scope} ${ARG_DEPS})
  endif()
endfunction()

# vantorel_tests(<name> DIR <folder> DEPS <target>...): one GoogleTest program per test folder.
function(vantorel_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(properties ENVIRONMENT "VANTOREL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  if(VANTOREL_SANITIZER_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT_MODIFICATION "${VANTOREL_SANITIZER_ENVIRONMENT}")
  endif()
  # Each test runs under the launcher that ends whatever it started (see vantorel_contained).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${VANTOREL_CONTAINED}")
  add_dependencies(${name} run_contained)
  list(APPEND properties TIMEOUT ${VANTOREL_TEST_TIMEOUT})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# vantorel_contained(<out-var> <timeout>): the launcher words to put before a test's command, for
# a test whose CTest TIMEOUT is <timeout> seconds. The launcher ends the test a little before CTest
# would (CTest's kill reaches the launcher only) and ends every process the test left running.
function(vantorel_contained out timeout)
  math(EXPR deadline "${timeout} - 20")
  set(${out} $<TARGET_FILE:run_contained> ${deadline} PARENT_SCOPE)
endfunction()

# vantorel_sanitizer_environment(<test>...): the sanitizer settings of the build for tests that
# add_test makes.
function(vantorel_sanitizer_environment)
  if(VANTOREL_SANITIZER_ENVIRONMENT)
    set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT_MODIFICATION "${VANTOREL_SANITIZER_ENVIRONMENT}")
  endif()
endfunction()
