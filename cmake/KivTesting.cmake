# Test helpers. Every test carries one label saying what it needs:
#   unit  no display, no peer programs, no network beyond loopback inside the
#         test's own process (or a namespace it makes); fast: `ctest -L unit`
#         is the loop to run while working
#   peer  real peer programs (curl, TFTP clients and servers, lighttpd,
#         CivetWeb, kiv-sim)
#   gui   Qt windows on the offscreen platform
#   e2e   whole upgrades and whole programs (kiv-sim, Xvfb)
#   fuzz  the libFuzzer harnesses (fuzz configuration only)
include_guard(GLOBAL)
include(GoogleTest)

set(KIV_TEST_LABELS unit peer gui e2e fuzz)

function(kiv_check_test_label label what)
  if(NOT label IN_LIST KIV_TEST_LABELS)
    message(FATAL_ERROR "${what}: LABEL must be one of ${KIV_TEST_LABELS}, not \"${label}\"")
  endif()
endfunction()

# kiv_add_gtest(<name> SOURCES <file>... [LIBS <lib>...] LABEL <label>
#               [OWN_MAIN] [PREFIX <test prefix>] [TIMEOUT <seconds>]
#               [DISCOVERY_TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...])
#   builds a GoogleTest program and registers each of its tests with ctest.
#   OWN_MAIN: the sources define main() (else gtest_main does). gui tests run
#   on the offscreen platform.
function(kiv_add_gtest name)
  cmake_parse_arguments(ARG "OWN_MAIN" "LABEL;PREFIX;TIMEOUT;DISCOVERY_TIMEOUT"
                        "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kiv_add_gtest(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kiv_add_gtest(${name}): SOURCES is required")
  endif()
  kiv_check_test_label("${ARG_LABEL}" "kiv_add_gtest(${name})")

  add_executable(${name} ${ARG_SOURCES})
  if(ARG_OWN_MAIN)
    set(gtest GTest::gtest)
  else()
    set(gtest GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${gtest} kiv_warnings)

  set(environment ${ARG_ENVIRONMENT})
  if(ARG_LABEL STREQUAL "gui")
    list(APPEND environment "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT ARG_DISCOVERY_TIMEOUT)
    set(ARG_DISCOVERY_TIMEOUT 60)
  endif()
  set(properties LABELS ${ARG_LABEL})
  if(environment)
    list(APPEND properties ENVIRONMENT "${environment}")
  endif()
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  set(prefix_args "")
  if(ARG_PREFIX)
    set(prefix_args TEST_PREFIX ${ARG_PREFIX})
  endif()
  gtest_discover_tests(${name} ${prefix_args} DISCOVERY_TIMEOUT ${ARG_DISCOVERY_TIMEOUT}
                       PROPERTIES ${properties})
endfunction()

# kiv_add_script_test(<name> COMMAND <command>... LABEL <label> [TIMEOUT <seconds>] [RUN_SERIAL])
#   a test that runs a script; exit code 77 means skipped (e.g. no Xvfb).
function(kiv_add_script_test name)
  cmake_parse_arguments(ARG "RUN_SERIAL" "LABEL;TIMEOUT" "COMMAND" ${ARGN})
  kiv_check_test_label("${ARG_LABEL}" "kiv_add_script_test(${name})")
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} SKIP_RETURN_CODE 77)
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_RUN_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# Seconds each fuzz harness runs under ctest.
set(KIV_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz harness runs in the test suite")

# kiv_add_fuzzer(<name> SOURCES <file>... LIBS <lib>... [SEEDS <folder>] [DICT <file>]
#                [MAX_LEN <bytes>] [ARGS <libFuzzer option>...])
#   builds a libFuzzer harness and runs it for KIV_FUZZ_SECONDS under ctest.
#   New inputs go to a corpus folder of the build tree; the seeds stay as they are.
function(kiv_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SEEDS;DICT;MAX_LEN" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kiv_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(command ${name} -max_total_time=${KIV_FUZZ_SECONDS})
  if(ARG_MAX_LEN)
    list(APPEND command -max_len=${ARG_MAX_LEN})
  endif()
  if(ARG_DICT)
    list(APPEND command -dict=${ARG_DICT})
  endif()
  list(APPEND command ${ARG_ARGS})
  if(ARG_SEEDS)
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
    file(MAKE_DIRECTORY ${corpus})
    list(APPEND command ${corpus} ${ARG_SEEDS})
  endif()
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
