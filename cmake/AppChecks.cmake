# The app checks: scripts that start the real program through the harness
# (tests/support/app_harness.sh) and work it as a DJ does.
#
#   tandro_app_check(app.<Name> <script> [SKIPS] [PROGRAM <target>] [ARGS <argument>...]
#                    [ENVIRONMENT <NAME=value>...] [LABELS <label>...] [LOCKS <resource>...]
#                    [TIMEOUT <seconds>])
#
# registers app.<Name>, which runs <script> (in src/app/tests/ unless given
# with its path) with the program's file ($<TARGET_FILE:TandroDeck> unless
# PROGRAM names another target) and the ARGS. SKIPS: the check may skip
# (exit code 77) where the machine lacks what it needs. It runs with the
# tools' environment (TANDRO_APP_TEST_ENVIRONMENT) and the ENVIRONMENT given,
# under the label "app" and the LABELS given.
#
# Each check has its own HOME, display and JACK server, so CTest runs them
# side by side: each counts as TANDRO_APP_CHECK_PROCESSORS processors (the
# program, its display and its sound server take about two at start-up and
# while a track is analysed, and a check's waits for a window assume the
# program gets its turns soon), so that "ctest -j N" runs about N/6 at once:
# at N/3, three of 3967 tests a run failed on a busy machine, each a window
# that came later than its check waited, each a different one. The test command
# counts one as about half its jobs below twelve, so that a machine of two or
# four to eleven cores still runs two at once (one at a time, the checks'
# waits add up end to end: on two cores they were half the run). That also keeps
# one run's JACK servers (one a check, and the test command's own) well under
# the machine's limit of eight, which every program on the machine shares (the
# harness waits a minute for a free one, then fails). LOCKS names what a check shares with
# others beyond that (a fixed port): checks holding the same resource never
# run at once.
set(TANDRO_APP_CHECK_PROCESSORS 6 CACHE STRING "The processors CTest counts for each app check")

function(tandro_app_check name script)
  cmake_parse_arguments(PARSE_ARGV 2 check "SKIPS" "PROGRAM;TIMEOUT" "ARGS;ENVIRONMENT;LABELS;LOCKS")
  if(check_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tandro_app_check(${name}): unknown arguments ${check_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT name MATCHES "^app\\.[A-Z][A-Za-z0-9]*$")
    message(FATAL_ERROR "tandro_app_check(${name}): an app check is named app.<Name>")
  endif()
  if(NOT IS_ABSOLUTE "${script}")
    set(script "${CMAKE_SOURCE_DIR}/src/app/tests/${script}")
  endif()
  if(NOT EXISTS "${script}")
    message(FATAL_ERROR "tandro_app_check(${name}): no script ${script}")
  endif()
  if(NOT check_PROGRAM)
    set(check_PROGRAM TandroDeck)
  endif()
  if(NOT check_TIMEOUT)
    set(check_TIMEOUT 300)
  endif()
  set(labels app ${check_LABELS})
  # The harness has the program write its threads' stacks before CTest's bound ends the check.
  set(environment ${TANDRO_APP_TEST_ENVIRONMENT} ${check_ENVIRONMENT} TANDRO_APP_CHECK_TIMEOUT=${check_TIMEOUT})
  add_test(NAME ${name} COMMAND "${script}" "$<TARGET_FILE:${check_PROGRAM}>" ${check_ARGS})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${check_TIMEOUT} ENVIRONMENT "${environment}"
                       PROCESSORS ${TANDRO_APP_CHECK_PROCESSORS})
  if(check_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${check_LOCKS}")
  endif()
  if(check_SKIPS)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()
