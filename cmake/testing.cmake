# Test programs: how they are built, registered with CTest and labelled. Included by the
# top-level CMakeLists.txt before the folders that declare tests.
#
# Test programs are left out of the default build, which makes the program only; the target
# test_programs builds every program the tests run, and the make targets that run tests build it
# first.
add_custom_target(test_programs)
# The unit tables (label unit), which `make check` builds and runs: the fast loop while working.
add_custom_target(unit_tests)

# hov_test_program(TARGET): a program the tests run, built by test_programs.
function(hov_test_program target)
  add_dependencies(test_programs ${target})
endfunction()

if(HOV_TESTS AND NOT WIN32)
  find_package(GTest REQUIRED)
  include(GoogleTest)

  # The test framework's headers, compiled once for every test program (they are the larger part
  # of what each test file parses). The precompiled header belongs to a target of its own, whose
  # compile flags are the test code's and whose definitions are none of a library's, so that it
  # fits every test program.
  add_library(hov_test_pch OBJECT EXCLUDE_FROM_ALL
              ${PROJECT_SOURCE_DIR}/tests/support/precompiled_headers.cpp)
  target_link_libraries(hov_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(hov_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <map>
                            <optional> <string> <string_view> <vector>)
endif()

# hov_test_code(TARGET): test code is compiled for a short build rather than a fast run: little
# optimisation and line tables only, in the builds that otherwise optimise (-Og keeps
# _FORTIFY_SOURCE at work). The program's own libraries that the tests link keep the build type's
# flags: the tests prove the code that ships.
function(hov_test_code target)
  target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-Og;-g1>")
  hov_warnings(${target})
endfunction()
if(TARGET hov_test_pch)
  hov_test_code(hov_test_pch)
endif()

# hov_label_discovered_tests(LIST LABELS): gives every test that GoogleTest discovery put into the
# CTest variable LIST the labels. (gtest_discover_tests cannot hand a list of labels on: its
# PROPERTIES take every value as one word.) CTest reads the file after the discovery's own.
function(hov_label_discovered_tests list labels)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${list}_labels.cmake)
  file(WRITE ${file} "foreach(test IN LISTS ${list})
  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\")
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# hov_unit_test(NAME SOURCES files... LIBS libs... [LABELS labels...] [NOT_UNDER_WINE tests...]):
# a GoogleTest program built with the project's warnings, each of its tests registered with CTest.
#
# LABELS go to every test of the program. The unit tables of a library declare the label unit:
# `make check` builds them (target unit_tests) and runs them alone. A suite whose tables must
# hold for the other builds of the program declares it with them: tests/qemu/run.sh runs the
# tests labelled qemu-rerun against each cross-built Linux program under QEMU,
# tests/windows/run.sh those labelled windows-rerun against hov.exe under Wine. NOT_UNDER_WINE
# names tests (GoogleTest filter patterns, Suite.Test) that keep every label but windows-rerun;
# the suite says why beside them.
function(hov_unit_test name)
  if(NOT HOV_TESTS OR WIN32)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;NOT_UNDER_WINE" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
  hov_test_program(${name})
  if(unit IN_LIST T_LABELS)
    add_dependencies(unit_tests ${name})
  endif()
  hov_test_code(${name})
  target_precompile_headers(${name} REUSE_FROM hov_test_pch)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # The test kit's headers (the names of parameterised cases, test_names.h, among them).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(CMAKE_CROSSCOMPILING)
    # Run under an emulator, which finds no target libraries beside it: the test carries its own.
    target_link_options(${name} PRIVATE -static)
  endif()
  # Parameterised cases carry the names their tables' generators give them, not a print of the
  # case object.
  set(discover ${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  if(NOT T_NOT_UNDER_WINE)
    gtest_discover_tests(${discover} TEST_LIST ${name}_tests)
    hov_label_discovered_tests(${name}_tests "${T_LABELS}")
    return()
  endif()
  list(JOIN T_NOT_UNDER_WINE ":" left_out)
  set(other_labels ${T_LABELS})
  list(REMOVE_ITEM other_labels windows-rerun)
  gtest_discover_tests(${discover} TEST_FILTER "-${left_out}" TEST_LIST ${name}_tests)
  hov_label_discovered_tests(${name}_tests "${T_LABELS}")
  gtest_discover_tests(${discover} TEST_FILTER "${left_out}" TEST_LIST ${name}_not_under_wine)
  hov_label_discovered_tests(${name}_not_under_wine "${other_labels}")
endfunction()

# hov_script_test(NAME SCRIPT [LABELS labels...] [TIMEOUT seconds] [RUN_SERIAL]
#                 [ARGS arguments...]): a test that a script makes, run by its interpreter (bash
# for .sh, python3 for .py) with the arguments; SCRIPT is relative to the folder that declares
# it. Every script test is declared here, so that each keeps the one skip policy: status 77 is a
# skip (the shell kit's skip and not_asked end with it; tests/support/kit.sh says when).
function(hov_script_test name script)
  if(NOT HOV_TESTS OR WIN32)
    return()
  endif()
  cmake_parse_arguments(T "RUN_SERIAL" "TIMEOUT" "LABELS;ARGS" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "hov_script_test(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(script MATCHES "\\.sh$")
    set(interpreter bash)
  elseif(script MATCHES "\\.py$")
    set(interpreter python3)
  else()
    message(FATAL_ERROR "hov_script_test(${name}): no interpreter for ${script}")
  endif()
  cmake_path(ABSOLUTE_PATH script BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${interpreter} ${script} ${T_ARGS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${T_TIMEOUT}
                       RUN_SERIAL ${T_RUN_SERIAL})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
